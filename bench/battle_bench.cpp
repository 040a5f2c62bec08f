// The whole-battle benchmark: 3,000 battle frames of the campaign's escort mission (two
// freighters, raiders jumping in, the raiders' corvette with its turrets) flown through the
// real battle screen of the game application over the built data set, headless on a virtual
// clock, on one core. Each frame is one battle tick (the world's update, the player's input,
// the HUD) and one rendered frame (the 3D view, cockpit and overlays into the 480 x 640 back
// buffer, presented to the headless device). The random numbers start from a fixed seed and
// the controls follow a fixed script (turns, climbs, bursts of fire, speed changes), so every
// run flies the same battle. Reports the median and the 90th percentile milliseconds per frame.
//
// --frame_checksums flies the battle once untimed and prints the checksum of every frame it
// drew: the same line before and after a change shows the change draws the same battle.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/random.h"
#include "engine/core/textutil.h"
#include "engine/files/filemanager.h"
#include "engine/image/imagecache.h"
#include "engine/input/keyid.h"
#include "engine/layers/display.h"
#include "engine/shell/engine.h"
#include "engine/shell/screenmanager.h"
#include "engine/sprite/spritedefcache.h"
#include "frontend/app/gameapp.h"
#include "frontend/battle/battlescreen.h"
#include "game/mission.h"
#include "platform/platform.h"
#include "platform/programfolder.h"
#include "benchmain.h"

namespace {

namespace fs = std::filesystem;

constexpr int BATTLE_FRAMES = 3000;
constexpr uint32_t BATTLE_SEED = 20061;
constexpr const char *BATTLE_MISSION = "missions\\corsairpack\\scenes\\m2\\m2.def";

// The menus stand aside: the battle's end (or a refusal) enters this instead of the menus.
class MenuStandIn final : public frontend::GameScreen {
public:
    explicit MenuStandIn(engine::DisplaySurface *d) : GameScreen(d, frontend::MENU_SCREEN_NAME) {}
};

// The program folder's path, one per process so that runs side by side keep their own.
fs::path ProgramFolderPath() { return fs::temp_directory_path() / ("morvane_battle_bench_" + std::to_string(::getpid())); }

// The program folder: a copy of the built data set, so that the battle's saves and caches go
// to a folder of the benchmark's own (removed when the program ends).
bool ProgramFolder() {
    static const bool ready = [] {
        const fs::path folder = ProgramFolderPath();
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(ProgramFolderPath(), ec);
        });
        std::error_code ec;
        fs::remove_all(folder, ec);
        fs::create_directories(folder, ec);
        fs::copy_file(fs::path(MORVANE_PROGRAM_DIR) / "data.zip", folder / "data.zip", ec);
        if (ec) {
            std::fprintf(stderr, "battle_bench: no data set at %s/data.zip\n", MORVANE_PROGRAM_DIR);
            return false;
        }
        // A settings file with the controls page already seen and one pilot on normal.
        std::FILE *out = std::fopen((folder / "gamesettings.ini").string().c_str(), "wb");
        if (!out) return false;
        std::fputs("[SETTINGS]\nFirstRun=0\nIsLight=1\nDrawNebulas=1\nEngineTrails=1\n[PILOTS]\nPilot=\"BENCH\",0,1\n", out);
        std::fclose(out);
        platform::SetProgramFolder(folder.string());
        return true;
    }();
    return ready;
}

// The key ids held down at a frame: a repeating 200-frame weave (left and back right, up and
// back down, so the view keeps to the convoy's lane), fire in bursts of 20 frames every 50,
// the brake for 10 frames of each 100 (so the convoy stays ahead).
std::vector<int> HeldKeys(int frame) {
    std::vector<int> keys;
    const int phase = frame % 200;
    if (phase < 12) keys.push_back(engine::KEY_ID_LEFT);
    else if (phase >= 50 && phase < 62) keys.push_back(engine::KEY_ID_RIGHT);
    else if (phase >= 100 && phase < 108) keys.push_back(engine::KEY_ID_UP);
    else if (phase >= 150 && phase < 158) keys.push_back(engine::KEY_ID_DOWN);
    if (frame % 50 < 20) keys.push_back(engine::KEY_ID_APP1);
    if (frame % 100 < 10) keys.push_back(engine::KEY_ID_APP4);
    return keys;
}

// One whole battle: the game application with the battle screen over the data set, flown for
// BATTLE_FRAMES frames. perFrame(i, milliseconds, pixels) is called after frame i.
struct BattleRun {
    bool ok = false;
    int framesFlown = 0;
};

template <typename PerFrame>
BattleRun FlyBattle(PerFrame perFrame) {
    BattleRun run;
    if (!ProgramFolder()) return run;
    auto clock = std::make_unique<platform::VirtualClock>();
    platform::VirtualClock *virtualClock = clock.get();
    platform::Platform platform(std::move(clock), platform::CreateHeadlessVideo());
    platform::SetCurrent(&platform);
    engine::InstallEngineFiles();
    frontend::GameApp::SetDefaultControls();
    frontend::SetGameScreenMakers(
        {[](engine::DisplaySurface *d) -> frontend::GameScreen * { return new MenuStandIn(d); }, nullptr, nullptr});
    frontend::InstallBattleScreenMaker();
    engine::DisplaySurface display;
    engine::DisplayOpen(&display, engine::DISPLAY_UPRIGHT, 480, 640);
    {
        frontend::GameApp app;
        app.Init(&display);
        engine::SeedRand(BATTLE_SEED);
        app.Mission = std::make_unique<world::Mission>();
        if (app.Mission->Load(engine::NarrowToWide(BATTLE_MISSION)) == 1) {
            app.Mission->ReadSettings();
            app.Mission->SetDifficulty(app.ActivePilot()->Difficulty);
            app.SwitchTo(frontend::BATTLE_SCREEN_NAME, frontend::GAME_MODE_CAMPAIGN);
            auto *battle = static_cast<frontend::BattleScreen *>(app.BattleScreen());
            run.ok = battle->World != nullptr && engine::CurrentScreen() == battle;
            if (!run.ok) std::fprintf(stderr, "battle_bench: the battle refused: %s\n", battle->LastRefusal().c_str());
            std::vector<int> held;
            for (int frame = 0; run.ok && frame < BATTLE_FRAMES && engine::CurrentScreen() == battle; ++frame) {
                const auto start = std::chrono::steady_clock::now();
                const std::vector<int> keys = HeldKeys(frame);
                for (int k : held)
                    if (std::find(keys.begin(), keys.end(), k) == keys.end()) {
                        battle->SetKeyBit(engine::KEY_UP, k, 0);
                        battle->OnKey(engine::KEY_UP, k, 0);
                    }
                for (int k : keys)
                    if (std::find(held.begin(), held.end(), k) == held.end()) {
                        battle->SetKeyBit(engine::KEY_DOWN, k, 0);
                        battle->OnKey(engine::KEY_DOWN, k, 0);
                    }
                held = keys;
                virtualClock->Jump(battle->periodA);
                battle->TickA();
                if (engine::CurrentScreen() != battle) break;
                engine::RenderFrame();
                const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
                perFrame(frame, ms, display.pixels);
                run.framesFlown = frame + 1;
            }
        } else {
            std::fprintf(stderr, "battle_bench: cannot load %s\n", BATTLE_MISSION);
        }
        app.Shutdown();
        app.Mission.reset();
    }
    engine::DisplayClose(&display);
    frontend::SetGameScreenMakers({});
    engine::SetEngineSpriteDefCache(nullptr);
    engine::SetEngineImageCache(nullptr);
    engine::SetEngineFileManager(nullptr);
    platform::SetCurrent(nullptr);
    return run;
}

void BM_Battle(benchmark::State &state) {
    std::vector<double> ms;
    BattleRun run;
    for (auto _ : state) {
        ms.clear();
        run = FlyBattle([&ms](int, double frameMs, const uint16_t *) { ms.push_back(frameMs); });
    }
    if (!run.ok || ms.empty()) {
        state.SkipWithError("the battle did not fly");
        return;
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p90_ms"] = ms[ms.size() * 9 / 10];
    state.counters["frames"] = static_cast<double>(ms.size());
}
BENCHMARK(BM_Battle)->Name("battle/escort_3000_frames")->Iterations(1)->Unit(benchmark::kMillisecond);

bench::FrameChecksums Checksums() {
    uint64_t hash = 0xCBF29CE484222325ull;
    const BattleRun run = FlyBattle([&hash](int, double, const uint16_t *pixels) {
        if (pixels) hash = bench::Fnv1a(pixels, size_t{480} * 640, hash);
    });
    // A battle that did not fly all its frames gets the number flown in its name, so the line differs.
    std::string name = "battle/escort_3000_frames";
    if (!run.ok || run.framesFlown != BATTLE_FRAMES) name += "_flew_" + std::to_string(run.framesFlown);
    return {{name, hash}};
}

}  // namespace

int main(int argc, char **argv) {
    return bench::RunBenchmarks(argc, argv, "battle_bench", [](const char *) { return true; }, Checksums);
}
