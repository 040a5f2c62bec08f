#include "demo/imagedemo.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/shell/engine.h"
#include "engine/shell/screen.h"
#include "engine/shell/screenmanager.h"
#include "engine/shell/shell.h"
#include "demo/testgame.h"
#include "platform/messages.h"
#include "platform/platform.h"
#include "platform/programfolder.h"
#include "support/headlessprogram.h"

using namespace platform;

// The whole program, headless, on the image demo screen with the data set's pictures: the
// ship and the glow reach the device picture, and between the periodic full redraws only
// what the sprites touched is presented.
TEST(ImageDemo, DrawsBmpAndRlSpritesThroughDirtyRectangles) {
    const std::string program = MORVANE_PROGRAM_DIR;
    ASSERT_TRUE(std::filesystem::exists(program + "/data.zip")) << "the data set is built with the program";
    testsupport::HeadlessProgram game({demo::CreateGame, demo::DestroyGame, demo::OnLowMemory}, program);
    VirtualClock *c = &game.Clock();
    Platform &p = game.Platform();

    const uint32_t t0 = c->Now();
    demo::ImageDemoState first, later;
    uint16_t shipPixel = 0, glowPixel = 0, farPixel = 0, oldShipPixel = 0;
    const int farX = 470, farY = 8;  // the ship's path never comes near this corner
    c->At(t0 + 500, [&] {
        for (int i = 0; i < 8 && engine::CurrentScreen()->Name() != "IMAGES"; ++i) demo::SwitchToNextDemoScreen();
        p.PostMessage(MSG_LBUTTON_DOWN, 0, PackPoint(100, 560));
        p.PostMessage(MSG_LBUTTON_UP, 0, PackPoint(100, 560));
    });
    c->At(t0 + 1500, [&] {
        first = *demo::CurrentImageDemo();
        const uint16_t *device = p.Device().Pixels();
        shipPixel = device[(first.shipY - 10) * 480 + first.shipX];  // the hull, above the centre
        glowPixel = device[560 * 480 + 100];
        // a mark that only a full present would overwrite
        p.Device().Pixels()[farY * 480 + farX] = 0x1234;
    });
    c->At(t0 + 3000, [&] {
        later = *demo::CurrentImageDemo();
        const uint16_t *device = p.Device().Pixels();
        farPixel = device[farY * 480 + farX];
        oldShipPixel = device[(first.shipY - 10) * 480 + first.shipX];
        p.PostMessage(MSG_CLOSE);
    });
    game.Run();

    EXPECT_GT(first.ticks, 10);
    EXPECT_EQ(first.glowX, 100);
    EXPECT_EQ(first.glowY, 560);
    EXPECT_NE(shipPixel, demo::ImageDemoBackdrop(first.shipX, first.shipY - 10));
    // the glow blends orange over the backdrop
    EXPECT_NE(glowPixel, demo::ImageDemoBackdrop(100, 560));
    EXPECT_GT(glowPixel >> 11, 16);
    // the ship moved on and left the backdrop behind it; the far corner was never presented
    EXPECT_NE(later.shipX * 1000 + later.shipY, first.shipX * 1000 + first.shipY);
    if (std::abs(later.shipX - first.shipX) > 40 || std::abs(later.shipY - first.shipY) > 40) {
        EXPECT_EQ(oldShipPixel, demo::ImageDemoBackdrop(first.shipX, first.shipY - 10));
    }
    EXPECT_EQ(farPixel, 0x1234);
}
