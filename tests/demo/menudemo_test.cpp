#include "demo/menudemo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

#include "engine/image/colorconvert.h"
#include "engine/shell/engine.h"
#include "engine/ui/menudef.h"
#include "engine/shell/screen.h"
#include "engine/shell/screenmanager.h"
#include "engine/shell/shell.h"
#include "demo/testgame.h"
#include "platform/messages.h"
#include "platform/platform.h"
#include "platform/programfolder.h"
#include "support/headlessprogram.h"

using namespace platform;

namespace {

// Indexes of the demo page's controls (ui\menudemo.def).
constexpr int SOUND = 3, HARD = 5, DETAIL = 7, SLIDER = 11, SELECTION = 12, SHIP_PICTURE = 13;

struct Box {
    int x = 0, y = 0, w = 0, h = 0;
};

Box BoxOf(const engine::MenuDef &menu, int index) {
    const engine::MenuControl &c = *menu.CurrentPage()->controls[static_cast<size_t>(index)];
    return {c.x, c.y, c.w, c.h};
}

void Tap(Platform &p, int x, int y) {
    p.PostMessage(MSG_LBUTTON_DOWN, 0, PackPoint(x, y));
    p.PostMessage(MSG_LBUTTON_UP, 0, PackPoint(x, y));
}

void Key(Platform &p, int vk) {
    p.PostMessage(MSG_KEY_DOWN, vk);
    p.PostMessage(MSG_KEY_UP, vk);
}

}  // namespace

// The whole program, headless, on the menu demo screen with the data set's page, fonts and
// pictures: keys and taps posted as messages walk the focus and change a check box and the
// slider, which the page's variables and the presented picture both show.
TEST(MenuDemo, KeysAndTapsChangeThePageAndThePicture) {
    const std::string program = MORVANE_PROGRAM_DIR;
    ASSERT_TRUE(std::filesystem::exists(program + "/data.zip")) << "the data set is built with the program";
    testsupport::HeadlessProgram game({demo::CreateGame, demo::DestroyGame, demo::OnLowMemory}, program);
    VirtualClock *c = &game.Clock();
    Platform &p = game.Platform();

    const uint32_t t0 = c->Now();
    struct Seen {
        int focus = -2, sound = -1, volume = -1, detail = -1, hard = -1, ship = -1;
        int shipPictureWidth = 0;
        uint16_t tick = 0, knob = 0, background = 0, glyphs = 0;
    } start, afterKeys, afterTaps;
    Box sound, slider, detail, hard, selection;
    std::vector<int> kinds;
    auto look = [&](Seen &seen) {
        const engine::MenuDef *menu = demo::CurrentMenuDemo();
        ASSERT_NE(menu, nullptr);
        seen.focus = menu->CurrentPage()->focus;
        seen.sound = menu->GetVariable(u"Sound");
        seen.volume = menu->GetVariable(u"Volume");
        seen.detail = menu->GetVariable(u"Detail");
        seen.hard = menu->GetVariable(u"Level");
        seen.ship = menu->GetVariable(u"Ship");
        seen.shipPictureWidth = BoxOf(*menu, SHIP_PICTURE).w;
        const uint16_t *device = p.Device().Pixels();
        // the tick of the sound box (centred against its title), the slider's knob
        const int boxY = sound.y + (sound.h - 16) / 2;
        seen.tick = device[(boxY + 9) * 480 + sound.x + 8];
        const int knobX = slider.x + 4 + 152 * seen.volume / 7;
        seen.knob = device[(slider.y + 8) * 480 + knobX];
        seen.background = device[(slider.y + 8) * 480 + knobX + 12];
        // any text pixel in the title row: the top of the page is not only background
        int glyph = 0;
        for (int y = 20; y < 40; ++y)
            for (int x = 100; x < 380; ++x) glyph += device[y * 480 + x] != device[20 * 480 + 100];
        seen.glyphs = static_cast<uint16_t>(glyph > 0);
    };
    c->At(t0 + 500, [&] {
        for (int i = 0; i < 8 && engine::CurrentScreen()->Name() != "MENUS"; ++i) demo::SwitchToNextDemoScreen();
    });
    c->At(t0 + 900, [&] {
        const engine::MenuDef *menu = demo::CurrentMenuDemo();
        ASSERT_NE(menu, nullptr);
        sound = BoxOf(*menu, SOUND);
        slider = BoxOf(*menu, SLIDER);
        detail = BoxOf(*menu, DETAIL);
        hard = BoxOf(*menu, HARD);
        selection = BoxOf(*menu, SELECTION);
        look(start);
        for (const auto &control : menu->CurrentPage()->controls) kinds.push_back(control->kind);
        Key(p, VK_RETURN);                               // the sound box: off
        for (int i = 0; i < 6; ++i) Key(p, VK_DOWN);     // to the slider
        Key(p, VK_RIGHT);                                // volume 5 -> 6
    });
    c->At(t0 + 1500, [&] {
        look(afterKeys);
        Tap(p, slider.x + 30, slider.y + 8);             // 8 positions x 30 / 160 = 1
        Tap(p, detail.x + 4, detail.y + detail.h / 2);   // three states: 1 -> 2
        Tap(p, hard.x + 4, hard.y + hard.h / 2);         // the radio box "Hard"
        Tap(p, selection.x + 2, selection.y + selection.h / 2);  // the previous ship, with its picture
        Tap(p, sound.x, sound.y + sound.h / 2);          // on the box's edge: nothing
    });
    c->At(t0 + 2200, [&] {
        look(afterTaps);
        Key(p, 8);  // Backspace: on to the next demo screen
    });
    c->At(t0 + 2600, [&] { p.PostMessage(MSG_CLOSE); });
    std::string lastScreen;
    c->At(t0 + 2500, [&] { lastScreen = engine::CurrentScreen()->Name(); });
    game.Run();

    const uint16_t yellow = engine::PackRgb565(255, 230, 90), dark = engine::PackRgb565(20, 28, 50);
    const uint16_t knob = engine::PackRgb565(255, 240, 200);
    // the page holds every kind of control
    for (int kind : {engine::MENU_KIND_SELECT, engine::MENU_KIND_BITMAP, engine::MENU_KIND_BUTTON,
                     engine::MENU_KIND_CHECK, engine::MENU_KIND_EMPTY, engine::MENU_KIND_TEXT, engine::MENU_KIND_SLIDER})
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), kind), kinds.end()) << kind;
    EXPECT_EQ(start.focus, SOUND);
    EXPECT_EQ(start.sound, 1);
    EXPECT_EQ(start.volume, 5);
    EXPECT_EQ(start.tick, yellow);
    EXPECT_EQ(start.knob, knob);
    EXPECT_TRUE(start.glyphs);

    EXPECT_EQ(afterKeys.focus, SLIDER);
    EXPECT_EQ(afterKeys.sound, 0);
    EXPECT_EQ(afterKeys.tick, dark);
    EXPECT_EQ(afterKeys.volume, 6);
    EXPECT_EQ(afterKeys.knob, knob);
    EXPECT_NE(afterKeys.background, knob);

    EXPECT_EQ(afterTaps.volume, 1);
    EXPECT_EQ(afterTaps.knob, knob);
    EXPECT_EQ(afterTaps.detail, 2);
    EXPECT_EQ(afterTaps.hard, 1);
    EXPECT_EQ(afterTaps.ship, 2);  // Dart taps back round to Hulk
    EXPECT_EQ(afterTaps.sound, 0);
    EXPECT_EQ(afterTaps.shipPictureWidth, 96);
    EXPECT_EQ(lastScreen, "TEST");
}

// A loose definition without a page in place of the data set's: the screen shows nothing of
// a page, and keys and taps on it are ignored instead of reaching through a missing page.
TEST(MenuDemo, ADefinitionWithoutPagesTakesKeysAndTaps) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("menudemo_nopage_" + std::to_string(getpid()));
    fs::create_directories(folder / "ui");
    std::error_code linked;
    fs::create_hard_link(fs::path(MORVANE_PROGRAM_DIR) / "data.zip", folder / "data.zip", linked);
    if (linked) fs::copy_file(fs::path(MORVANE_PROGRAM_DIR) / "data.zip", folder / "data.zip");
    std::ofstream(folder / "ui" / "menudemo.def") << "; no page here\n<BUTTON TEXT=\"lost\">\n";
    testsupport::HeadlessProgram game({demo::CreateGame, demo::DestroyGame, demo::OnLowMemory}, folder.string());
    VirtualClock *c = &game.Clock();
    Platform &p = game.Platform();
    const uint32_t t0 = c->Now();
    int pages = -1;
    bool hadPage = true;
    c->At(t0 + 500, [&] {
        for (int i = 0; i < 8 && engine::CurrentScreen()->Name() != "MENUS"; ++i) demo::SwitchToNextDemoScreen();
    });
    c->At(t0 + 900, [&] {
        const engine::MenuDef *menu = demo::CurrentMenuDemo();
        ASSERT_NE(menu, nullptr);
        pages = menu->PageCount();
        hadPage = menu->CurrentPage() != nullptr;
        Key(p, VK_DOWN);
        Key(p, VK_RETURN);
        Tap(p, 240, 320);
    });
    std::string screen;
    c->At(t0 + 1300, [&] { screen = engine::CurrentScreen()->Name(); });
    c->At(t0 + 1400, [&] { p.PostMessage(MSG_CLOSE); });
    game.Run();
    fs::remove_all(folder);

    EXPECT_EQ(pages, 0);
    EXPECT_FALSE(hadPage);
    EXPECT_EQ(screen, "MENUS");
}
