#include "demo/demoscreen3d.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/shell/engine.h"
#include "engine/shell/screen.h"
#include "engine/shell/screenmanager.h"
#include "engine/shell/shell.h"
#include "demo/testgame.h"
#include "platform/messages.h"
#include "platform/platform.h"
#include "platform/programfolder.h"
#include "render3d/assets/modelcache.h"
#include "render3d/raster/rasterizer.h"
#include "render3d/scene/view3delement.h"
#include "render3d/scene/y3dcamera.h"
#include "render3d/scene/y3dmodelobject.h"
#include "support/headlessprogram.h"

using namespace platform;
using namespace render3d;

namespace {

// The device picture as a binary PPM under $MORVANE_DUMP_DIR, to look at by eye.
void DumpPicture(const uint16_t *pixels, const std::string &name) {
    const char *dir = std::getenv("MORVANE_DUMP_DIR");
    if (!dir) return;
    FILE *f = std::fopen((std::string(dir) + "/" + name + ".ppm").c_str(), "wb");
    if (!f) return;
    std::fprintf(f, "P6\n480 640\n255\n");
    for (int i = 0; i < 480 * 640; ++i) {
        const uint16_t p = pixels[i];
        const unsigned char rgb[3] = {static_cast<unsigned char>((p >> 11) << 3),
                                      static_cast<unsigned char>(((p >> 5) & 63) << 2),
                                      static_cast<unsigned char>((p & 31) << 3)};
        std::fwrite(rgb, 1, 3, f);
    }
    std::fclose(f);
}

struct FrameCheck {
    int checkedObjects = 0;
    int failedObjects = 0;
    std::string failures;
    uint16_t corner = 0, expectedCorner = 0;
    uint16_t lowCorner = 0, expectedLowCorner = 0;
};

// Checks the frame on the device against the demo's state: each object big enough to cover
// its own centre shows there in something other than the bare backdrop, and the sky's top-left
// and bottom-left pixels are the fog colours of their corners.
FrameCheck CheckFrame(const uint16_t *device, const demo::DemoScreen3DState &s) {
    FrameCheck c;
    const Y3DCamera &camera = *s.camera;
    // The bare backdrop of this camera: fog and stars, no sprites, no objects.
    std::vector<uint16_t> bare(480 * 640, 0);
    Y3DBackground backdrop(BACKDROP_FOG | BACKDROP_STARS, 0, 0, 0, 0, 0, 0);
    const Y3DBackground &shown = *s.view->Backdrop();
    backdrop.SetFogColours(shown.fog1[0], shown.fog1[1], shown.fog1[2], shown.fog2[0], shown.fog2[1], shown.fog2[2]);
    backdrop.starSeed = shown.starSeed;
    backdrop.starCount = static_cast<int32_t>(shown.Stars().size());
    backdrop.Init();
    Y3DCamera copy = {0, 640, 0, 480, 1365, 682, 256};
    copy.view = camera.view;
    copy.position = camera.position;
    backdrop.Draw(nullptr, bare.data(), nullptr, &copy);
    for (const demo::DemoObject &d : s.objects) {
        const Y3DModelObject &o = *d.object;
        const Y3DMesh *mesh = GetModel(o.modelSlot[0]);
        if (!mesh || !o.inRange || o.viewCentre.z < 20 * 65536) continue;
        ProjectedVertex p{};
        ProjectPoint(camera, o.viewCentre, p);
        const int32_t pixelsAcross = mesh->radius / (o.viewCentre.z >> 9);
        if (pixelsAcross < 24 || p.x < 8 || p.x >= 472 || p.y < 8 || p.y >= 632) continue;
        ++c.checkedObjects;
        if (device[p.y * 480 + p.x] == bare[p.y * 480 + p.x]) {
            ++c.failedObjects;
            c.failures += "model slot " + std::to_string(o.modelSlot[0]) + " at (" + std::to_string(p.x) + ", " +
                          std::to_string(p.y) + ", z " + std::to_string(p.z >> 16) + ") ";
        }
    }
    c.corner = device[0];
    c.expectedCorner = shown.FogColourAt(camera, {-78643, -78643, 167772});
    c.lowCorner = device[632 * 480];  // the first row of the last band starts at 632
    c.expectedLowCorner = bare[632 * 480];
    return c;
}

}  // namespace

// The whole program, headless, on the 3D demo screen along its fixed camera orbit: the
// objects appear where the projection puts them over the fog sky, Space runs the tunnel to
// white over rows 0 to 499, and a second Space brings the scene back with a flash.
TEST(DemoScreen3D, RendersTheOrbitTheTunnelAndTheFlash) {
    const std::string program = MORVANE_PROGRAM_DIR;
    ASSERT_TRUE(std::filesystem::exists(program + "/data.zip")) << "the data set is built with the program";
    testsupport::HeadlessProgram game({demo::CreateGame, demo::DestroyGame, demo::OnLowMemory}, program);
    VirtualClock *c = &game.Clock();
    Platform &p = game.Platform();

    const uint32_t t0 = c->Now();
    std::vector<FrameCheck> orbit;
    std::vector<int> ticks;
    int tunnelState = -1;
    uint16_t whiteTop = 0, whiteRow499 = 0, flashCorner = 0, plainCorner = 0;
    FrameCheck fadingIn;
    int fadingInState = -1;
    int flash = 0;
    c->At(t0 + 300, [&] {
        for (int i = 0; i < 8 && engine::CurrentScreen()->Name() != "3D"; ++i) demo::SwitchToNextDemoScreen();
    });
    for (int k = 1; k <= 4; ++k) {
        c->At(t0 + 300 + k * 700, [&] {
            const demo::DemoScreen3DState *s = demo::CurrentDemoScreen3D();
            ASSERT_NE(s, nullptr);
            ticks.push_back(s->ticks);
            orbit.push_back(CheckFrame(p.Device().Pixels(), *s));
            DumpPicture(p.Device().Pixels(), "orbit" + std::to_string(ticks.size()));
        });
    }
    c->At(t0 + 3200, [&] {
        p.PostMessage(MSG_KEY_DOWN, VK_SPACE);
        p.PostMessage(MSG_KEY_UP, VK_SPACE);
    });
    c->At(t0 + 3200 + 1500, [&] {
        const demo::DemoScreen3DState *s = demo::CurrentDemoScreen3D();
        fadingInState = s->view->Backdrop()->fadeState;
        fadingIn = CheckFrame(p.Device().Pixels(), *s);
        DumpPicture(p.Device().Pixels(), "tunnel");
    });
    // 140 ticks to colour, 32 to white, at 25 ms a tick.
    c->At(t0 + 3200 + 173 * 25 + 400, [&] {
        const demo::DemoScreen3DState *s = demo::CurrentDemoScreen3D();
        tunnelState = s->view->Backdrop()->fadeState;
        const uint16_t *d = p.Device().Pixels();
        whiteTop = d[0];
        whiteRow499 = d[499 * 480 + 2];
        DumpPicture(d, "white");
        p.PostMessage(MSG_KEY_DOWN, VK_SPACE);
        p.PostMessage(MSG_KEY_UP, VK_SPACE);
    });
    // 80 frames later the flash has decayed to 47: still brighter than the plain sky.
    c->At(t0 + 3200 + 173 * 25 + 400 + 80 * 25 + 10, [&] {
        const demo::DemoScreen3DState *s = demo::CurrentDemoScreen3D();
        const Y3DBackground &shown = *s->view->Backdrop();
        flash = shown.flash;
        flashCorner = p.Device().Pixels()[0];
        Y3DBackground plain(0, shown.fog1[0], shown.fog1[1], shown.fog1[2], shown.fog2[0], shown.fog2[1], shown.fog2[2]);
        plainCorner = plain.FogColourAt(*s->camera, {-78643, -78643, 167772});
        DumpPicture(p.Device().Pixels(), "flash");
        p.PostMessage(MSG_CLOSE);
    });
    game.Run();

    ASSERT_EQ(orbit.size(), 4u);
    int checked = 0;
    for (size_t i = 0; i < orbit.size(); ++i) {
        EXPECT_GT(ticks[i], i == 0 ? 0 : ticks[i - 1]) << "the orbit moves on";
        checked += orbit[i].checkedObjects;
        EXPECT_EQ(orbit[i].failedObjects, 0) << "frame " << i << ": " << orbit[i].failures;
        EXPECT_EQ(orbit[i].corner, orbit[i].expectedCorner) << "frame " << i;
        EXPECT_EQ(orbit[i].lowCorner, orbit[i].expectedLowCorner) << "frame " << i;
    }
    EXPECT_GE(checked, 8) << "enough objects were large on screen to be checked";
    EXPECT_EQ(tunnelState, TUNNEL_WHITE);
    EXPECT_EQ(whiteTop, 0xFFFF);
    EXPECT_EQ(whiteRow499, 0xFFFF);
    // Fading in, the tunnel covers rows 0 to 499 and the sky below stays as it was.
    EXPECT_EQ(fadingInState, TUNNEL_TO_COLOUR);
    EXPECT_NE(fadingIn.corner, fadingIn.expectedCorner);
    EXPECT_EQ(fadingIn.lowCorner, fadingIn.expectedLowCorner);
    // After the jump the flash brightens the sky, decaying by one a frame.
    EXPECT_GT(flash, 30);
    EXPECT_LT(flash, 60);
    EXPECT_GT(flashCorner >> 11, plainCorner >> 11);
}
