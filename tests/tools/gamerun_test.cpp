/*
 * Plays timed input scripts against a small painted game and checks what reached it, when, and
 * what the saved pictures show. Run parses a script and hands it to RunGame with the hooks that
 * build and tear down the game; the screen logs its input and paints its state, and Shot reads the
 * pictures back. The log is global and outlives the game, so a test can read it after the run, but
 * it has to be cleared before another run is compared.
 */
#include "lib/gamerun.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/layers/display.h"
#include "engine/shell/screen.h"
#include "engine/shell/screenmanager.h"
#include "lib/pngfile.h"
#include "platform/platform.h"

using namespace tools;

namespace {

namespace fs = std::filesystem;

// A stand-in game: one screen filled blue, green while a key is held, with the stylus marked in
// red; it logs what reaches it with the virtual time.
constexpr uint16_t BLUE = 0x001F, GREEN = 0x07E0, RED = 0xF800;
std::vector<std::string> g_log;

class PaintScreen final : public engine::Screen {
public:
    explicit PaintScreen(engine::DisplaySurface *d) : Screen(d, "PAINT") {}
    // Repaints everything from the state, background first so the marks stay on top. Marks are
    // kept for the whole run, so a late shot still shows every point touched. Point (10, 20) is
    // pixel 20 * 480 + 10 = 9610.
    void Draw() override {
        engine::DisplaySurface *d = Display();
        std::fill(d->pixels, d->pixels + d->width * d->height, held_ ? GREEN : BLUE);
        for (const auto &[x, y] : marks_) d->pixels[y * d->width + x] = RED;
        Grid().MarkAll();
    }
    int OnKey(int action, int, int vk) override {
        held_ = action == engine::KEY_DOWN;
        Log((held_ ? "key down " : "key up ") + std::to_string(vk));
        return 1;
    }
    // The up event is logged but leaves no mark, so a red pixel proves that a down or move event
    // reported that point.
    int OnStylus(int action, int x, int y) override {
        if (action != engine::STYLUS_UP) marks_.push_back({x, y});
        Log("stylus " + std::to_string(action) + " " + std::to_string(x) + "," + std::to_string(y));
        return 1;
    }

private:
    // Subtracting the clock's start makes the logged times directly comparable with the times in
    // the script.
    void Log(const std::string &what) {
        g_log.push_back(std::to_string(platform::Current().GetTickCount() - GAME_RUN_CLOCK_START) + " " + what);
    }

    bool held_ = false;
    std::vector<std::pair<int, int>> marks_;
};

// Members are destroyed in reverse order, so the manager goes before the display that its screen
// points to.
struct PaintGame {
    engine::DisplaySurface display;
    engine::ScreenManager manager;
};
// Set by the start hook and cleared by the stop hook; null outside a run.
PaintGame *g_game = nullptr;

engine::GameHooks PaintHooks() {
    return {[] {
                g_game = new PaintGame;
                // The display is opened before the screen that draws on it is added, and the stop
                // hook goes the other way round: manager first, then display. The size is the one
                // the shots are checked for.
                engine::DisplayOpen(&g_game->display, engine::DISPLAY_UPRIGHT, 480, 640);
                g_game->manager.AddScreen(new PaintScreen(&g_game->display));
                // The name must match the one PaintScreen passes to its base class.
                g_game->manager.SwitchTo("PAINT", 0);
                return 1;
            },
            [] {
                g_game->manager.Shutdown();
                engine::DisplayClose(&g_game->display);
                delete g_game;
                g_game = nullptr;
                return 1;
            },
            nullptr};
}

class GameRunTest : public ::testing::Test {
protected:
    GameRunTest() {
        fs::create_directories(out_);
        options_.programFolder = out_.string();
        options_.outFolder = out_.string();
        // Drops the entries left by an earlier test in the same process.
        g_log.clear();
    }
    ~GameRunTest() override { fs::remove_all(out_); }

    GameRunResult Run(const std::string &text) {
        InputScript script;
        std::string error;
        // ASSERT macros return without a value and cannot be used in a function that returns a
        // result, so a bad script is recorded as a failure and the run still goes on.
        EXPECT_TRUE(ParseInputScript(text, script, error)) << error;
        return RunGame(PaintHooks(), script, options_);
    }
    RgbPicture Shot(const std::string &name) {
        RgbPicture picture;
        EXPECT_TRUE(ReadPng((out_ / name).string(), picture)) << name;
        return picture;
    }

    // The process id keeps test processes running at the same time out of each other's folder.
    // Tests within one process reuse the name after the destructor has removed the folder.
    fs::path out_ = fs::temp_directory_path() / ("morvane_gamerun_" + std::to_string(getpid()));
    GameRunOptions options_;
};

TEST_F(GameRunTest, PlaysTheInputAtItsTimesAndWritesShots) {
    const GameRunResult result = Run(
        "200 shot first.png\n"
        "300 down space\n"
        "400 shot held.png\n"
        "500 up space\n"
        "600 tap 10 20\n"
        "700 drag 100 100 140 180 100\n"
        "900 shot marked.png\n");
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.shots, (std::vector<std::string>{(out_ / "first.png").string(), (out_ / "held.png").string(),
                                                      (out_ / "marked.png").string()}));
    // The run ends at the time of the script's last line.
    EXPECT_EQ(result.endMs, 900u);
    // Every input arrives at its own millisecond (the program runs from the first timer pass on).
    ASSERT_GE(g_log.size(), 5u);
    // 32 is the key code of the space bar; letters use their upper-case code, so "a" is logged as
    // 65 in the next test.
    EXPECT_EQ(g_log[0], "300 key down 32");
    EXPECT_EQ(g_log[1], "500 key up 32");
    EXPECT_EQ(g_log[2], "600 stylus 4 10,20");
    EXPECT_EQ(g_log[3], "600 stylus 5 10,20");
    EXPECT_EQ(g_log[4], "700 stylus 4 100,100");
    // The drag starts at 700 and lasts 100 ms, so the release comes at 800. The number of moves
    // between is left open, hence back() and not an index.
    EXPECT_EQ(g_log.back(), "800 stylus 5 140,180");

    const RgbPicture first = Shot("first.png"), held = Shot("held.png"), marked = Shot("marked.png");
    ASSERT_EQ(first.width, 480);
    ASSERT_EQ(first.height, 640);
    EXPECT_EQ(first.At(0, 0), 0x0000FFu);
    // The last pixel of the surface, taken while the key is held, shows that the green fill covers
    // the whole picture.
    EXPECT_EQ(held.At(479, 639), 0x00FF00u);
    EXPECT_EQ(marked.At(10, 20), 0xFF0000u);
    // 40 of 100 ms along the way from (100, 100) to (140, 180): x = 100 + 40 * 0.4 = 116 and y =
    // 100 + 80 * 0.4 = 132.
    EXPECT_EQ(marked.At(116, 132), 0xFF0000u);  // 40 ms into the drag
    EXPECT_EQ(marked.At(140, 180), 0xFF0000u);
    // The neighbour of the tapped point is blue: a mark is one pixel, and the key was released at
    // 500.
    EXPECT_EQ(marked.At(11, 20), 0x0000FFu);
}

TEST_F(GameRunTest, QuitEndsTheRunAndAShotThatCannotBeWrittenFails) {
    GameRunResult result = Run("300 press a\n350 quit\n400 press b\n");
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.endMs, 350u);
    // A press is a down and an up in the same millisecond. The press at 400 must be absent, as the
    // run has quit by then.
    EXPECT_EQ(g_log, (std::vector<std::string>{"300 key down 65", "300 key up 65"}));

    // The folders in this path do not exist under the output folder, so the picture cannot be
    // saved.
    result = Run("100 shot no/such/folder.png\n");
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("cannot write"), std::string::npos) << result.error;
}

// In a window (SDL's dummy driver under the tests) the run is paced to real time and still
// takes the same steps at the same virtual times as a headless one.
TEST_F(GameRunTest, AWindowRunIsPacedToRealTimeAndTakesTheSameSteps) {
    const std::string input = "300 down space\n500 up space\n600 tap 10 20\n900 shot last.png\n";
    ASSERT_TRUE(Run(input).ok);
    const std::vector<std::string> headless = g_log;
    // The windowed run appends to the same log, so the headless entries are copied and removed
    // first.
    g_log.clear();
    options_.window = true;
    const auto started = std::chrono::steady_clock::now();
    const GameRunResult result = Run(input);
    const auto took = std::chrono::steady_clock::now() - started;
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(g_log, headless);
    // Both runs use the same file name, so the picture read here is the one the windowed run wrote
    // over the first.
    EXPECT_EQ(Shot("last.png").At(10, 20), 0xFF0000u);
    // Only a lower bound, since a busy machine may take longer than the script's 900 ms.
    EXPECT_GE(took, std::chrono::milliseconds(900));
}

TEST_F(GameRunTest, AProgramThatDoesNotStartFails) {
    InputScript script;
    std::string error;
    ASSERT_TRUE(ParseInputScript("500 quit\n", script, error));
    // A start hook that returns 0 means the program did not start, so the quit at 500 is never
    // reached and the run reports an early end.
    const GameRunResult result = RunGame({[] { return 0; }, [] { return 1; }, nullptr}, script, options_);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "the program ended before the input did");
}

}  // namespace
