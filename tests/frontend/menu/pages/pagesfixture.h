#pragma once
// The pilot, headquarters, free game and replay pages driven headless through the game's menu
// screen over the sample data set: a game application with the settings file the test writes,
// the menu screen with its real pages, entered as after a mission's end (straight to the main
// menu), keys and stylus taps given to the screen and ticks run until transitions settle.
// Loose files in the program folder stand in for the data set's (a campaign pack of known
// missions, e-mails with the cases a test needs).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/blit/blitflags.h"
#include "engine/input/keyid.h"
#include "engine/layers/display.h"
#include "engine/layers/layerstack.h"
#include "engine/shell/screen.h"
#include "engine/shell/screenmanager.h"
#include "engine/sprite/spriteanim.h"
#include "frontend/app/gameapp.h"
#include "frontend/menu/menubottombar.h"
#include "frontend/menu/menuscreen.h"
#include "../menudatafixture.h"
#include "platform/platform.h"

namespace pages_fixture {

// A campaign pack of n missions "Mission <i>" whose files are "m<i>.def" (none exists; a
// mission that cannot load is an empty one).
inline std::string PackText(int n) {
    std::string t = "[missions]\n";
    for (int i = 1; i <= n; ++i)
        t += "mission" + std::to_string(i) + " = \"Mission " + std::to_string(i) + "\", \"Briefing\", \"m" +
             std::to_string(i) + ".def\"\n";
    return t;
}

// A settings file of the pilots (each "NAME",mission,difficulty) with the active one.
inline std::string SettingsText(const std::vector<std::pair<std::string, int>> &pilots, int active) {
    std::string t = "[SETTINGS]\nFirstRun=0\nActPilot=" + std::to_string(active) + "\n[PILOTS]\n";
    for (const auto &[name, mission] : pilots)
        t += "Pilot=\"" + name + "\"," + std::to_string(mission) + ",1,0,0,0,0,0,0,0,0,0,0,0,0\n";
    return t;
}

class PagesTest : public menu_data::MenuDataTest {
protected:
    void SetUp() override {
        MenuDataTest::SetUp();
        platform_ = std::make_unique<platform::Platform>(std::make_unique<platform::VirtualClock>(),
                                                         platform::CreateHeadlessVideo());
        platform::SetCurrent(platform_.get());
        engine::DisplayOpen(&display, engine::DISPLAY_UPRIGHT, 480, 640);
    }
    void TearDown() override {
        app.Shutdown();
        engine::SetCurrentScreen(nullptr);
        engine::DisplayClose(&display);
        platform::SetCurrent(nullptr);
        MenuDataTest::TearDown();
    }

    void WriteFile(const std::string &name, const std::string &text) { folder.Write(name, text); }
    void UsePack(int missions) { WriteFile("missions/corsairpack/corsairpack.def", PackText(missions)); }

    // Loads the settings, makes the menu screen and enters it at the main menu, settled.
    void Start(const std::string &settings) {
        WriteFile("gamesettings.ini", settings);
        app.LoadSettings();
        auto screen = std::make_unique<frontend::MenuScreen>(&display);
        menu = screen.get();
        app.MenuScreen = menu;
        app.AddScreen(screen.release());
        app.SwitchTo(frontend::MENU_SCREEN_NAME, 1);
        ASSERT_GT(TickUntilSettled(*menu), 0);
        ASSERT_EQ(menu->CurrentPage, frontend::PAGE_MAIN);
    }
    // Requests page from the current one and ticks until it is shown.
    void GoTo(int page) {
        menu->Request(page);
        ASSERT_GT(TickUntilSettled(*menu), 0);
        ASSERT_EQ(menu->CurrentPage, page);
    }
    void Settle() { ASSERT_GT(TickUntilSettled(*menu), 0); }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) menu->TickA();
    }
    void Key(int keyId) {
        menu->OnKey(engine::KEY_DOWN, keyId, 0);
        menu->OnKey(engine::KEY_UP, keyId, 0);
    }
    void Tap(int x, int y) {
        menu->OnStylus(engine::STYLUS_DOWN, x, y);
        menu->OnStylus(engine::STYLUS_UP, x, y);
    }
    // A tap inside a sprite (2 pixels in).
    void TapOn(const engine::SpriteAnimation *s) {
        ASSERT_NE(s, nullptr);
        Tap(s->x + 2, s->y + 2);
    }
    void TapNext() { TapOn(menu->Bar()->NextButton()); }
    void TapExit() { TapOn(menu->Bar()->ExitButton()); }
    static bool Visible(const engine::SpriteAnimation *s) { return s && !(s->flags & engine::INVISIBLE); }
    bool InStack(const engine::Layer *layer) const { return menu->Stack()->Layers().Contains(layer); }
    std::string SavedSettings() const {
        std::ifstream in(folder.Root() / "gamesettings.ini");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::unique_ptr<platform::Platform> platform_;
    frontend::GameApp app;
    frontend::MenuScreen *menu = nullptr;
};

}  // namespace pages_fixture
