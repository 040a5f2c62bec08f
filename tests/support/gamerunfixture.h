#pragma once
// The whole program headless through the game runner, in a program folder of the test's own:
// a test writes the folder's files (data.zip, settings, loose overrides), runs a timed input
// and reads the screenshots back.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "lib/gamerun.h"
#include "lib/inputscript.h"
#include "lib/pngfile.h"
#include "programhooks.h"
#include "support/filefixture.h"

namespace testsupport {

class GameRunTest : public ::testing::Test {
protected:
    // Runs the program's hooks on the input (the input file's text); shots go to the folder.
    tools::GameRunResult Run(const std::string &input) {
        tools::InputScript script;
        std::string error;
        EXPECT_TRUE(tools::ParseInputScript(input, script, error)) << error;
        tools::GameRunOptions options;
        options.programFolder = folder.Root().string();
        options.outFolder = folder.Root().string();
        return tools::RunGame(ProgramGameHooks(), script, options);
    }
    // A screenshot of the run, read back (empty, with a failure, when it is missing).
    tools::RgbPicture Shot(const std::string &name) {
        tools::RgbPicture picture;
        EXPECT_TRUE(tools::ReadPng((folder.Root() / name).string(), picture)) << name;
        return picture;
    }
    // 0xRRGGBB of a shot's pixel.
    static uint32_t Pixel(const tools::RgbPicture &p, int x, int y) {
        const size_t i = (static_cast<size_t>(y) * p.width + x) * 3;
        return uint32_t(p.rgb[i]) << 16 | uint32_t(p.rgb[i + 1]) << 8 | p.rgb[i + 2];
    }

    testing_files::ProgramFolderScope folder;
};

}  // namespace testsupport
