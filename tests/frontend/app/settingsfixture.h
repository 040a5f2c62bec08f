#pragma once
// A throw-away program folder with the engine's file manager over it, the control tables at
// their defaults, and helpers to read what the settings file holds.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "engine/files/filemanager.h"
#include "frontend/app/controls.h"
#include "frontend/app/gameapp.h"
#include "support/filefixture.h"

namespace apptest {

inline std::string ReadFile(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

inline std::string SettingsFixture(const std::string &name) {
    return ReadFile(std::filesystem::path(MORVANE_FIXTURES_DIR) / "settings" / name);
}

class SettingsTest : public ::testing::Test {
protected:
    SettingsTest() {
        engine::SetEngineFileManager(std::make_unique<engine::FileManager>());
        frontend::GameApp::SetDefaultControls();
    }
    ~SettingsTest() override { engine::SetEngineFileManager(nullptr); }

    std::filesystem::path SettingsPath() const { return folder_.Root() / "gamesettings.ini"; }
    std::string Saved() const { return ReadFile(SettingsPath()); }
    void WriteSettings(const std::string &text) const { folder_.Write("gamesettings.ini", text); }
    // The files of the folder other than the settings file (temporaries left behind).
    int StrayFiles() const {
        int n = 0;
        for (const auto &entry : std::filesystem::directory_iterator(folder_.Root()))
            if (entry.path().filename() != "gamesettings.ini") ++n;
        return n;
    }

    testing_files::ProgramFolderScope folder_;
};

}  // namespace apptest
