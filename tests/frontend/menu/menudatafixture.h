#pragma once
// The menu screen's tests run over the sample data set that the build made: a throw-away
// program folder holding a copy of its data.zip, the engine's file manager and caches over it,
// fatal reports thrown, and a 480 by 640 display without pixels.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/files/filemanager.h"
#include "engine/image/imagecache.h"
#include "engine/layers/display.h"
#include "engine/shell/engine.h"
#include "engine/sprite/spritedefcache.h"
#include "frontend/menu/menubottombar.h"
#include "frontend/menu/menuscreen.h"
#include "support/filefixture.h"
#include "support/menufixture.h"

namespace menu_data {

class MenuDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::copy_file(std::filesystem::path(MORVANE_PROGRAM_DIR) / "data.zip", folder.Root() / "data.zip");
        engine::SetFatalExitHook(menu_fixture::ThrowFatal);
        engine::InstallEngineFiles();
        display.width = 480;
        display.height = 640;
        display.yPitch = 960;
    }
    void TearDown() override {
        engine::SetEngineSpriteDefCache(nullptr);
        engine::SetEngineImageCache(nullptr);
        engine::SetEngineFileManager(nullptr);
        engine::SetFatalExitHook(nullptr);
    }

    // Ticks the screen until no transition is pending and the bar rests; the ticks it took,
    // or -1 when that never happens.
    static int TickUntilSettled(frontend::MenuScreen &screen, int limit = 1000) {
        for (int n = 1; n <= limit; ++n) {
            screen.TickA();
            if (!screen.TransitionPending() && !screen.BarMoving() && screen.CurrentPage != frontend::PAGE_TITLE) return n;
        }
        return -1;
    }

    testing_files::ProgramFolderScope folder;
    engine::DisplaySurface display;
};

}  // namespace menu_data
