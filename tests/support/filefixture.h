#pragma once
// A throw-away program folder for tests of the file layer: made empty or from a fixture
// folder, installed as the program folder, removed again at the end of the test.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "platform/programfolder.h"

namespace testing_files {

inline std::string FixturePath(const std::string &name) {
    return std::string(MORVANE_FIXTURES_DIR) + "/files/" + name;
}

class ProgramFolderScope {
public:
    ProgramFolderScope() {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "files";
        for (char &c : name)
            if (c == '/') c = '_';
        root_ = std::filesystem::temp_directory_path() / ("morvane_" + name + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        platform::SetProgramFolder(root_.string());
    }
    ~ProgramFolderScope() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    const std::filesystem::path &Root() const { return root_; }

    // Copies a fixture file or folder (from tests/fixtures/files/) to a path in the folder.
    void CopyFixture(const std::string &fixture, const std::string &to) const {
        std::filesystem::create_directories((root_ / to).parent_path());
        std::filesystem::copy(FixturePath(fixture), root_ / to, std::filesystem::copy_options::recursive);
    }
    void Write(const std::string &to, const std::string &bytes) const {
        std::filesystem::create_directories((root_ / to).parent_path());
        std::ofstream(root_ / to, std::ios::binary) << bytes;
    }

private:
    std::filesystem::path root_;
};

}  // namespace testing_files
