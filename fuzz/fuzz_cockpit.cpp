// Feeds arbitrary text as a cockpit definition to the cockpit HUD, in a program folder that
// holds the data set's fonts and cockpit pictures, then updates it for some frames with the
// player's and the scene's HUD fields driven by the last bytes of the input.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/files/deffile.h"
#include "engine/layers/layerstack.h"
#include "frontend/battle/hud/cockpithud.h"
#include "game/scene.h"
#include "lib/cockpitgenerator.h"
#include "lib/fontgenerator.h"
#include "objects/player.h"
#include "render3d/math/mathtables.h"

#include "enginefolder.h"

namespace {

using fuzzing::FatalExit;

// Spreads one byte over the record's fields. The icon frame runs from -5 to 34 and each indicator
// frame from -10 to 49, so the HUD also meets negative frame numbers. With b = 100 the icon frame
// is 15 and the indicator frames are -10, 30 and 10.
std::unique_ptr<world::WeaponRecord> Record(int kind, uint8_t b) {
    auto r = std::make_unique<world::WeaponRecord>();
    r->kind = kind;
    r->iconFrame = b % 40 - 5;
    r->homing = b & 1;
    r->ammunition = b;
    r->ready = (b >> 1) & 1;
    for (int i = 0; i < 3; ++i) r->indicatorFrames[i] = (b * (i + 3)) % 60 - 10;
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const std::filesystem::path folder = [] {
        const std::filesystem::path f =
            fuzzing::MakeEngineFolder("morvane_fuzz_cockpit", tools::GenerateFonts, tools::GenerateCockpit);
        render3d::InitMathTables();
        return f;
    }();
    // Declared outside the inner block, so the objects made in there are gone before its
    // destructor purges the caches.
    const fuzzing::FolderRun run(folder);
    if (!run.Entered()) return 0;
    {
        engine::LayerStack stack;
        stack.SetSize(480, 640);
        world::KXScene scene;
        auto *player = new world::KXPlayer(&scene);
        scene.AddObject(player);
        scene.player = player;
        auto *target = new world::KXObject();
        scene.AddObject(target);
        // An empty input gives seed 0, which leaves bay 3 without a record and loads the HUD under
        // "Nobody".
        const uint8_t seed = size ? data[size - 1] : 0;
        player->bays[0] = Record(world::WEAPON_LASER, seed);
        // The cast keeps only the low byte of the product: seed 100 gives 700, which becomes 188.
        player->bays[1] = Record(world::WEAPON_MISSILE, static_cast<uint8_t>(seed * 7));
        if (seed & 1) player->bays[3] = Record(world::WEAPON_MISSILE, static_cast<uint8_t>(seed * 13));
        engine::DefFile def;
        def.Parse(std::string_view(reinterpret_cast<const char *>(data), size));
        // Made outside the try, so that RemoveCrosshairs still runs after a fatal report has cut
        // Load or Update short.
        frontend::CockpitHud hud;
        try {
            hud.Load(nullptr, def, player, &scene, &stack, (seed & 2) ? "Player_Owl" : "Nobody");
            // the last bytes drive the fields the HUD reads: four bytes a frame
            const size_t frames = std::min<size_t>(size / 4, 48);
            for (size_t i = 0; i < frames; ++i) {
                // Walks back from the end: 10 bytes give two frames, at offsets 6 and 2. As i
                // stays below size / 4, the pointer never falls before data.
                const uint8_t *f = data + size - 4 * (i + 1);
                player->selectedBay = f[0] % 6 - 1;
                player->weaponDisplayRefresh = f[0] & 8;
                player->missileFired = f[0] & 16;
                player->lockState = f[1] % 5;
                player->jumpFlag = f[1] % 4 - 1;
                player->hyperjumpActive = f[1] & 32;
                player->jumpPhase = f[1] >> 6;
                player->targetInSights = f[2] & 1;
                player->Speed = static_cast<int32_t>(f[2]) << 14;
                player->MaxSpeed = static_cast<int32_t>(f[3] & 15) << 16;
                // Values and their maxima vary separately: Shield runs from -20 to 235 against a
                // MaxShield of 0 to 39, so the HUD meets negative, overfull and zero-maximum
                // readings.
                player->Shield = f[2] - 20;
                player->MaxShield = f[3] % 40;
                player->Hull = f[3] - 100;
                player->MaxHull = f[2] % 3;
                player->target = (f[3] & 1) ? target : nullptr;
                target->MaxShield = f[0] % 3;
                target->Hull = f[1];
                target->MaxHull = f[2] % 2 ? 0 : 120;
                target->HUDIcon = f[3] - 128;
                // The shift is at most 39, so the largest value, 255 << 39, takes 47 bits and
                // stays positive in the 64-bit field.
                target->position.z = static_cast<int64_t>(f[0]) << (f[1] % 40);
                if (f[0] & 32) {
                    scene.tickerLine.assign(f[1] % 90, static_cast<char>('a' + f[2] % 26));
                    scene.tickerCountdown = f[2] % 4;
                }
                if (f[0] & 64) {
                    scene.radioText.assign(f[2] + 100u, 'w');
                    scene.radioCountdown = f[3] % 3;
                    scene.radioKind = f[1] - 100;
                }
                hud.Update(player);
            }
        } catch (const FatalExit &) {
        }
        hud.RemoveCrosshairs(&stack);
    }
    return 0;
}
