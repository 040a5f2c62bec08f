/*
 * Runs the fatal-error functions in child processes, since they end the process, and then reads
 * the report file they leave behind. The exit code and the text on stderr are matched by the
 * death-test macro, the full report by a string comparison in the parent. Parent and child meet
 * only through the file in the program folder, which the fixture redirects to a temporary one.
 */
#include "engine/core/fatal.h"

#include "platform/programfolder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace engine;

namespace {

std::string ReadReport() {
    // The file name is appended without a separator, so ProgramFolder() has to end in one. A
    // report that does not exist reads as an empty string.
    std::ifstream in(platform::ProgramFolder() + "halvex_error.txt");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each death test has a program folder of its own, where the report is written.
class FatalTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        folder_ = std::filesystem::path(::testing::TempDir()) / ("fatal-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        // The working directory is deliberately not the program folder, so a report written by its
        // bare name would not be found by ReadReport.
        std::filesystem::current_path(::testing::TempDir());
        savedProgramFolder_ = platform::ProgramFolder();
        platform::SetProgramFolder(folder_.string());
    }
    void TearDown() override {
        platform::SetProgramFolder(savedProgramFolder_);
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(folder_);
    }
    std::filesystem::path previous_, folder_;
    std::string savedProgramFolder_;
};

}  // namespace

TEST_F(FatalTest, AMissingOrDamagedFileIsReportedAndEndsWithCodeZero) {
    EXPECT_EXIT(FatalFileOpen(u"fonts\\font1.fnt"), ::testing::ExitedWithCode(0), "Failed to open file:");
    EXPECT_EQ(ReadReport(), "Failed to open file:\nfonts\\font1.fnt\nexiting application.");
    EXPECT_EXIT(FatalFileDamaged(u"gfx\\demo\\glow.rl"), ::testing::ExitedWithCode(0), "Damaged file:");
    // Only the second text is expected, so a new report replaces the previous one instead of being
    // appended.
    EXPECT_EQ(ReadReport(), "Damaged file:\ngfx\\demo\\glow.rl\nexiting application.");
}

TEST_F(FatalTest, AnAssertNamesItsPlaceAndEndsWithCodeOne) {
    EXPECT_EXIT(FatalAssert(u"display.cpp", 42, u"Exception in EndPaint", "first", nullptr),
                ::testing::ExitedWithCode(1), "In display.cpp:42");
    // Both trailing arguments get a line of their own, and a null one is printed as <NULL>.
    EXPECT_EQ(ReadReport(), "In display.cpp:42\n\nException in EndPaint\nfirst\n<NULL>\n\nexiting application.");
}
