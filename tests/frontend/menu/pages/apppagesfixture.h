#pragma once
// The menu screen over the sample data set, managed by a game application with a recording
// sound kit, so pages that change the application's settings can be driven headless: keys
// and taps go through the screen, the page machine is ticked until it rests, and the settings
// file lands in the throw-away program folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/layers/display.h"
#include "engine/shell/screen.h"
#include "engine/shell/screenmanager.h"
#include "engine/sound/soundmanager.h"
#include "frontend/app/controls.h"
#include "frontend/app/gameapp.h"
#include "frontend/menu/menubottombar.h"
#include "frontend/menu/menuscreen.h"
#include "frontend/menu/menudatafixture.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "platform/video.h"
#include "support/recordingsoundkit.h"

namespace app_pages {

class AppPagesTest : public menu_data::MenuDataTest {
protected:
    void SetUp() override {
        MenuDataTest::SetUp();
        // Definitions reset the screen timers, and the settings go to the program folder.
        platform_ = std::make_unique<platform::Platform>(std::make_unique<platform::VirtualClock>(),
                                                         platform::CreateHeadlessVideo());
        platform::SetCurrent(platform_.get());
        engine::DisplayOpen(&display, engine::DISPLAY_UPRIGHT, 480, 640);
        app.LoadSettings();
        frontend::GameApp::SetDefaultControls();
        app.FirstRun = firstRun;
        // Songs and samples are their names, so the kit's log says what played.
        app.Sound = std::make_unique<engine::SoundManager>(
            std::make_unique<testsupport::RecordingKit>(kit), [](std::u16string_view name, engine::FileData &data) {
                const std::string bytes(name.begin(), name.end());
                data = engine::FileData(bytes.size());
                std::copy(bytes.begin(), bytes.end(), data.data());
                return true;
            });
        app.Sound->Setup(2, 256, 256);
        auto owned = std::make_unique<frontend::MenuScreen>(&display);
        screen = owned.get();
        screen->TitleSeen = 1;  // no splashes
        app.MenuScreen = screen;
        app.AddScreen(owned.release());
        app.SwitchTo(frontend::MENU_SCREEN_NAME, 0);
        ASSERT_GT(TickUntilSettled(*screen), 0);
    }
    void TearDown() override {
        app.Shutdown();
        engine::SetCurrentScreen(nullptr);
        frontend::SetDefaultControlTables();
        frontend::ReverseControl = frontend::AutoTarget = 0;
        engine::DisplayClose(&display);
        platform::SetCurrent(nullptr);
        MenuDataTest::TearDown();
    }

    // From the main menu to page, settled.
    void GoTo(int page) {
        screen->Request(page);
        ASSERT_GT(TickUntilSettled(*screen), 0);
        ASSERT_EQ(screen->CurrentPage, page);
    }
    void Press(int keyId, int vk = 0) {
        screen->OnKey(engine::KEY_DOWN, keyId, vk);
        screen->OnKey(engine::KEY_UP, keyId, vk);
    }
    void Tap(int x, int y) {
        screen->OnStylus(engine::STYLUS_DOWN, x, y);
        screen->OnStylus(engine::STYLUS_UP, x, y);
    }
    void TapExit() {
        const engine::SpriteAnimation &b = *screen->Bar()->ExitButton();
        Tap(b.x + b.w / 2, b.y + b.h / 2);
    }
    void TapNext() {
        const engine::SpriteAnimation &b = *screen->Bar()->NextButton();
        Tap(b.x + b.w / 2, b.y + b.h / 2);
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) screen->TickA();
    }
    // The settings file as written, or "" when there is none.
    std::string SettingsFile() const {
        std::ifstream in(folder.Root() / "gamesettings.ini", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    int firstRun = 0;  // set before SetUp for a first start
    std::unique_ptr<platform::Platform> platform_;
    testsupport::KitRecord kit;
    frontend::GameApp app;
    frontend::MenuScreen *screen = nullptr;
};

}  // namespace app_pages
