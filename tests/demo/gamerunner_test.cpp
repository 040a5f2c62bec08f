// The game runner end to end: the built runner starts the program from the built program
// folder, plays an input file and writes screenshots that ImageMagick and libpng both read,
// showing the screens the input led to.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "demo/testgame.h"
#include "lib/gamerun.h"
#include "lib/inputscript.h"
#include "lib/pngfile.h"

namespace {

namespace fs = std::filesystem;
using tools::Rgb565To888;
using tools::RgbPicture;

// Runs a command and returns its standard output; code gets the exit code.
std::string RunCommand(const std::string &command, int &code) {
    std::FILE *pipe = popen(command.c_str(), "r");
    std::string out;
    if (!pipe) {
        code = -1;
        return out;
    }
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0;) out.append(buffer, n);
    const int status = pclose(pipe);
    code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

class GameRunnerRun : public ::testing::Test {
protected:
    GameRunnerRun() { fs::create_directories(out_); }
    ~GameRunnerRun() override { fs::remove_all(out_); }

    // The runner on the built program folder with this input; its exit code.
    int RunInput(const std::string &input, std::string *output = nullptr) {
        const fs::path file = out_ / "input.txt";
        std::ofstream(file) << input;
        int code = 0;
        const std::string out = RunCommand("'" MORVANE_TOOLS_DIR "/gamerunner' '" MORVANE_PROGRAM_DIR "' '" + file.string() +
                                        "' '" + out_.string() + "' 2>&1",
                                    code);
        if (output) *output = out;
        return code;
    }
    RgbPicture Shot(const std::string &name) {
        RgbPicture picture;
        EXPECT_TRUE(tools::ReadPng((out_ / name).string(), picture)) << name;
        return picture;
    }

    fs::path out_ = fs::temp_directory_path() / ("morvane_gamerunner_" + std::to_string(getpid()));
};

// The runner's library with the demo screens' hooks: the shots show where the input led.
TEST_F(GameRunnerRun, PlaysTheDemoScreensAndShowsWhereTheInputLed) {
    tools::InputScript script;
    std::string error;
    ASSERT_TRUE(tools::ParseInputScript("# the test screen, the square one step right and a tap, then the next screen\n"
                                        "500 shot start.png\n"
                                        "1000 press right\n"
                                        "1000 tap 40 600\n"
                                        "1500 shot moved.png\n"
                                        "1600 press back\n"
                                        "2500 shot next.png\n"
                                        "2600 press back\n"
                                        "4000 shot view3d.png\n",
                                        script, error))
        << error;
    tools::GameRunOptions options;
    options.programFolder = MORVANE_PROGRAM_DIR;
    options.outFolder = out_.string();
    const tools::GameRunResult result =
        tools::RunGame({demo::CreateGame, demo::DestroyGame, demo::OnLowMemory}, script, options);
    ASSERT_TRUE(result.ok) << result.error;
    for (const char *name : {"start.png", "moved.png", "next.png", "view3d.png"}) {
        int code = 0;
        const std::string size = RunCommand("/usr/bin/convert '" + (out_ / name).string() + "' -format '%w %h' info:", code);
        EXPECT_EQ(code, 0) << name;
        EXPECT_EQ(size, "480 640") << name;
    }

    const uint32_t square = Rgb565To888(0x56FF), tap = Rgb565To888(0xF9E7);
    const RgbPicture start = Shot("start.png"), moved = Shot("moved.png"), next = Shot("next.png");
    // The square starts in the middle (216..263, 296..343) and moves 16 pixels right.
    EXPECT_EQ(start.At(220, 300), square);
    EXPECT_NE(start.At(275, 300), square);
    EXPECT_EQ(moved.At(275, 300), square);
    EXPECT_NE(moved.At(220, 300), square);
    EXPECT_EQ(moved.At(40, 600), tap);
    EXPECT_NE(start.At(40, 600), tap);
    // Backspace leads to the next demo screen: neither the square nor the tap mark is shown.
    EXPECT_NE(next.At(275, 300), square);
    EXPECT_NE(next.At(40, 600), tap);
    int differing = 0;
    for (int y = 0; y < 640; y += 8)
        for (int x = 0; x < 480; x += 8) differing += next.At(x, y) != moved.At(x, y);
    EXPECT_GT(differing, 60 * 80 / 2);
    // One more leads to the 3D scene: shaded models, stars and nebulae give many colours.
    const RgbPicture view = Shot("view3d.png");
    std::set<uint32_t> colours;
    for (int y = 0; y < 640; y += 2)
        for (int x = 0; x < 480; x += 2) colours.insert(view.At(x, y));
    EXPECT_GT(colours.size(), 280u);  // the image screen before it shows under 200
    EXPECT_NE(view.At(0, 0), next.At(0, 0));
}

// The runner program starts the game itself: its title splash, then the main menu.
TEST_F(GameRunnerRun, RunsTheGameAndListsTheShotsItWrote) {
    std::string output;
    ASSERT_EQ(RunInput("2000 shot splash.png\n7500 shot menu.png\n", &output), 0) << output;
    for (const char *name : {"splash.png", "menu.png"}) {
        int code = 0;
        const std::string size = RunCommand("/usr/bin/convert '" + (out_ / name).string() + "' -format '%w %h' info:", code);
        EXPECT_EQ(code, 0) << name;
        EXPECT_EQ(size, "480 640") << name;
        EXPECT_NE(output.find(name), std::string::npos) << "the runner lists what it wrote";
    }
    const RgbPicture splash = Shot("splash.png"), menu = Shot("menu.png");
    int differing = 0;
    for (int y = 0; y < 640; y += 8)
        for (int x = 0; x < 480; x += 8) differing += splash.At(x, y) != menu.At(x, y);
    EXPECT_GT(differing, 60 * 80 / 2);
}

TEST_F(GameRunnerRun, RefusesABadInputFileWithItsLine) {
    std::string output;
    EXPECT_EQ(RunInput("500 shot a.png\n600 fly away\n", &output), 2);
    EXPECT_NE(output.find("line 2: unknown command \"fly\""), std::string::npos) << output;
    EXPECT_FALSE(fs::exists(out_ / "a.png"));
}

}  // namespace
