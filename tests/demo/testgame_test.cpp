#include "demo/testgame.h"

#include <gtest/gtest.h>

#include "engine/shell/engine.h"
#include "engine/shell/shell.h"
#include "platform/messages.h"
#include "platform/platform.h"
#include "support/headlessprogram.h"

using namespace platform;

// The whole program, headless on the virtual clock: the test screen ticks, draws, follows the
// keys and the stylus, and the device picture shows what it drew.
TEST(TestGame, RunsHeadlessAndAnswersKeysAndStylus) {
    testsupport::HeadlessProgram game({demo::CreateGame, demo::DestroyGame, demo::OnLowMemory});
    VirtualClock *c = &game.Clock();
    Platform &p = game.Platform();

    const uint32_t t0 = c->Now();
    demo::TestGameState seen;
    uint16_t squarePixel = 0, tapPixel = 0, cornerPixel = 0;
    c->At(t0 + 1000, [&] {
        p.PostMessage(MSG_KEY_DOWN, VK_RIGHT);
        p.PostMessage(MSG_KEY_UP, VK_RIGHT);
        p.PostMessage(MSG_LBUTTON_DOWN, 0, PackPoint(40, 600));
        p.PostMessage(MSG_LBUTTON_UP, 0, PackPoint(40, 600));
    });
    c->At(t0 + 1500, [&] {
        seen = *demo::CurrentTestGame();
        const uint16_t *device = p.Device().Pixels();
        squarePixel = device[(seen.squareY + 10) * 480 + seen.squareX + 10];
        tapPixel = device[600 * 480 + 40];
        cornerPixel = device[0];
        p.PostMessage(MSG_CLOSE);
    });
    game.Run();

    EXPECT_NEAR(seen.ticksA, 70, 2);  // 20 ms steps from the start at 100 ms to 1500 ms
    EXPECT_GT(seen.frames, 60);
    EXPECT_EQ(seen.squareX, 480 / 2 - 24 + 16);
    EXPECT_EQ(seen.lastTapX, 40);
    EXPECT_EQ(seen.lastTapY, 600);
    EXPECT_EQ(squarePixel, 0x56FF);  // the square's colour reached the device
    EXPECT_EQ(tapPixel, 0xF9E7);
    EXPECT_NE(cornerPixel, squarePixel);
    EXPECT_EQ(demo::CurrentTestGame(), nullptr);  // destroyed on close
}
