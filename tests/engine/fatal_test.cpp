/*
 * Tests the fatal-error functions by letting each one end a child process, then reading the report
 * from the current directory. The child inherits that directory from the test, so both sides use
 * the same bare file name. Exit code and stderr text are matched by the macro, while the report is
 * compared in full, line breaks included.
 */
#include "engine/fatal.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace engine;

namespace {

std::string ReadReport() {
    std::ifstream in("halvex_error.txt");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each death test runs in a folder of its own: the report is written by its bare name.
class FatalTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        folder_ = std::filesystem::path(::testing::TempDir()) / ("fatal-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        std::filesystem::current_path(folder_);
        // Removes an old report, so a text found later can only come from the test's own child
        // process.
        std::filesystem::remove("halvex_error.txt");
    }
    void TearDown() override {
        // Leaves the folder before it is deleted, so the process does not keep a working directory
        // that no longer exists.
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(folder_);
    }
    std::filesystem::path previous_, folder_;
};

}  // namespace

TEST_F(FatalTest, AMissingFileIsReportedAndEndsWithCodeZero) {
    EXPECT_EXIT(FatalFileOpen(u"fonts\\font1.fnt"), ::testing::ExitedWithCode(0), "Failed to open file:");
    EXPECT_EQ(ReadReport(), "Failed to open file:\nfonts\\font1.fnt\nexiting application.");
}

TEST_F(FatalTest, AnAssertNamesItsPlaceAndEndsWithCodeOne) {
    EXPECT_EXIT(FatalAssert(u"display.cpp", 42, u"Exception in EndPaint", "first", nullptr),
                ::testing::ExitedWithCode(1), "In display.cpp:42");
    // The null argument appears as <NULL> on its own line, after the text passed before it.
    EXPECT_EQ(ReadReport(), "In display.cpp:42\n\nException in EndPaint\nfirst\n<NULL>\n\nexiting application.");
}
