// The hangar page driven through the whole game application headless: the menu screen over
// the sample data set with a small campaign of our own beside it, entered from the e-mail
// page. The ship rows and their bays, the stat sliders, the camera's flight on a ship change,
// locked ships, the turning preview drawn into the back buffer, and the launch into the battle
// screen with the ship and bays on screen, back to the hangar and out again.

#include "frontend/menu/pages/hangarpage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "../menudatafixture.h"
#include "engine/blit/blitflags.h"
#include "engine/files/inireader.h"
#include "engine/input/keyid.h"
#include "engine/layers/display.h"
#include "engine/layers/layerstack.h"
#include "engine/shell/screenmanager.h"
#include "engine/sprite/spriteanim.h"
#include "engine/sprite/spritelayer.h"
#include "frontend/app/gameapp.h"
#include "frontend/battle/battlescreen.h"
#include "frontend/menu/menubottombar.h"
#include "frontend/menu/menuscreen.h"
#include "game/mission.h"
#include "game/scene.h"
#include "hangartestdata.h"
#include "objects/kxobject.h"
#include "platform/platform.h"
#include "render3d/scene/scenelayerelement.h"
#include "render3d/scene/view3delement.h"
#include "render3d/scene/y3dcamera.h"
#include "render3d/assets/materialcache.h"
#include "render3d/assets/modelcache.h"

using namespace frontend;

namespace {

// --- the stat formula ----------------------------------------------------------------------

TEST(HangarStats, FormulaTruncatesTowardZeroAndClampsToTheSliderRange) {
    // Each row feeds one ship record through ComputeHangarStats and compares all five slider
    // values at once; the third field spells out the unrounded results, so a failing row prints
    // its own arithmetic.
    struct Case {
        HangarShipStats ship;
        std::array<int, STAT_COUNT> expected;
        const char *why;
    };
    // The rows pin a zero point and a step for each stat. The first is value * 200 / 65536, so 327
    // gives 0.998 and shows 0, while 328 gives 1.001 and shows 1. The second is (value - 20) *
    // 2.5, so 21 gives 2.5 and shows 2. The third is (value - 4000) / 130 and the fourth (value -
    // 6000) / 250. Fractions are cut, not rounded: 10158 gives 30.9998 and still shows 30. The
    // INT32 limits check that the arithmetic does not wrap before the clamp to 0..31.
    const Case cases[] = {
        {{6553, 30, 7000, 4800, 500}, {19, 25, 23, 0, 6}, "19.99, 25, 23.07, below zero, 6.74"},
        {{65536 * 9, 60, 20000, 20000, 9000}, {31, 31, 31, 31, 31}, "every stat above 31"},
        {{0, 20, 4000, 6000, 0}, {0, 0, 0, 0, 0}, "exactly at every zero point"},
        {{-65536, 0, 0, 0, -100}, {0, 0, 0, 0, 0}, "negative values clamp to 0"},
        {{327, 21, 4129, 6249, 74}, {0, 2, 0, 0, 0}, "just under one step: 0.998, 2.5, 0.99, 0.996, 0.999"},
        {{328, 21, 4130, 6250, 75}, {1, 2, 1, 1, 1}, "one step each"},
        {{10158, 32, 4000 + 31 * 130, 6000 + 31 * 250, 2300}, {30, 30, 31, 31, 31}, "the top of the range"},
        {{INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX}, {31, 31, 31, 31, 31}, "no overflow"},
        {{INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN}, {0, 0, 0, 0, 0}, "no overflow below"},
    };
    for (const Case &c : cases) EXPECT_EQ(ComputeHangarStats(c.ship), c.expected) << c.why;
}

TEST(HangarRowLabel, CutsThePrefixAndGivesAnEmptyLabelForShortNames) {
    // The cut goes by length alone: 8 characters when the name starts with "S_", otherwise 6,
    // whatever those characters are. So "Xs_Player_Y" loses "Xs_Pla" and leaves "yer_Y". A name no
    // longer than its cut, such as "S_Pla", must give an empty label instead of reading past its
    // end.
    const std::pair<const char *, const char *> cases[] = {
        {"Player_Merlin", "_Merlin"}, {"S_Player_Owl", "_Owl"}, {"Player", ""},   {"Play", ""},
        {"S_Player", ""},            {"S_Pla", ""},           {"", ""},          {"PlayerX", "X"},
        {"S_", ""},                  {"Xs_Player_Y", "yer_Y"},
    };
    for (const auto &[name, label] : cases) EXPECT_EQ(HangarRowLabel(name), label) << name;
}

// --- the page in the running application -----------------------------------------------------

class HangarTest : public menu_data::MenuDataTest {
protected:
    // The order matters here: the campaign files and settings are on disk, the platform is
    // current, the screen makers are registered and the display is open before app.Init runs, and
    // only after Init is there a menu screen to fetch.
    void SetUp() override {
        // Models and materials of an earlier test would point into emptied material slots.
        render3d::FreeAllModels();
        hangar_data::WriteHangarFiles([this](const std::string &name, const std::string &text) { folder.Write(name, text); });
        // With FirstRun at 0 the application is expected to come to rest on the main menu, which
        // the last assertion of SetUp checks and from which EnterHangar starts.
        folder.Write("gamesettings.ini", "[SETTINGS]\nFirstRun=0\n");
        menu_data::MenuDataTest::SetUp();
        platform::SetCurrent(&platform_);
        GameApp::SetDefaultControls();
        SetGameScreenMakers({MakeMenuScreen, nullptr, nullptr});
        // The battle screen's maker is installed after SetGameScreenMakers, whose list leaves the
        // other two places null. The launch tests need a real battle screen to switch to.
        InstallBattleScreenMaker();
        engine::DisplayOpen(&display_, engine::DISPLAY_UPRIGHT, 480, 640);
        app.Init(&display_);
        menu = static_cast<MenuScreen *>(app.MenuScreen);
        ASSERT_GT(TickUntilSettled(*menu), 0);
        ASSERT_EQ(menu->CurrentPage, PAGE_MAIN);
    }
    // Takes things down roughly in the reverse order of SetUp. The application shuts down while
    // the display and the platform are still in place, and the process-wide state (caches, current
    // screen, screen makers, current platform) is cleared so that the next test starts without
    // pointers into this one's members.
    void TearDown() override {
        app.Shutdown();
        // The mission is dropped before the model and material caches are emptied, so no world
        // object outlives the models it was built from.
        app.Mission.reset();
        render3d::FreeAllModels();
        render3d::FreeAllMaterials();
        engine::SetCurrentScreen(nullptr);
        engine::DisplayClose(&display_);
        SetGameScreenMakers({});
        platform::SetCurrent(nullptr);
        menu_data::MenuDataTest::TearDown();
    }

    // Ticks with a frame after each, as the shell runs them, until no transition is pending
    // and the bar rests (the slide wipe captures and ends on frames).
    void Settle() {
        // The limit of 1000 rounds turns a menu that hangs in a transition into a failed test
        // instead of an endless loop. The title page does not count as settled even when nothing
        // moves there.
        for (int n = 0; n < 1000; ++n) {
            menu->TickA();
            engine::RenderFrame();
            if (!menu->TransitionPending() && !menu->BarMoving() && menu->CurrentPage != PAGE_TITLE) return;
        }
        FAIL() << "the menu never settled";
    }
    // From the main menu (or the e-mail page) through the e-mail page into the hangar, with
    // the pilot at campaign mission `mission` (0-based).
    void EnterHangar(int mission = 0) {
        // The pilot's mission is set before any page is requested, since the hangar shows the
        // ships of that mission. In the test campaign mission 0 has four ships with the second
        // locked, mission 1 has two with the first locked, and mission 2 has two that are both
        // locked.
        app.ActivePilot()->Mission = mission;
        if (menu->CurrentPage == PAGE_MAIN) {
            menu->Request(PAGE_HQ);
            Settle();
        }
        // A second visit in the same test starts here directly, because leaving the hangar or
        // returning from a battle ends on the e-mail page. ASSERT macros return from the enclosing
        // function only, which is why these helpers return void.
        ASSERT_EQ(menu->CurrentPage, PAGE_HQ);
        menu->GameMode = GAME_MODE_CAMPAIGN;
        menu->Request(PAGE_HANGAR);
        Settle();
        ASSERT_EQ(menu->CurrentPage, PAGE_HANGAR);
        // The pointer is borrowed from the menu and is null until the first EnterHangar, so
        // helpers such as Sliders and BayText may be used only after it.
        hangar = dynamic_cast<HangarPage *>(menu->Page(PAGE_HANGAR));
        ASSERT_NE(hangar, nullptr);
    }
    // Ticks without frames are enough for logic such as flights, sliders and typed text.
    // Transitions need frames as well, so Settle and RunLaunch draw them.
    void Ticks(int n, bool render = false) {
        for (int i = 0; i < n; ++i) {
            menu->TickA();
            if (render) engine::RenderFrame();
        }
    }
    void Key(int keyId) { menu->OnKey(engine::KEY_DOWN, keyId, 0); }
    // A slider's animation frame is the value it shows, so the frames read here compare directly
    // with the results of ComputeHangarStats.
    std::vector<int> Sliders() const {
        std::vector<int> v;
        for (int i = 0; i < STAT_COUNT; ++i) v.push_back(hangar->Slider(i)->frame);
        return v;
    }
    std::string BayText(int b) const {
        const std::u16string &t = hangar->BayText(b).Text();
        // Each UTF-16 unit is narrowed to one char, which keeps the text intact only because the
        // weapon names and numbers of the test data are plain ASCII.
        return std::string(t.begin(), t.end());
    }
    std::vector<std::string> BayTexts() const { return {BayText(0), BayText(1), BayText(2)}; }
    world::Mission &Mission() { return *app.Mission; }
    // The three values are indexes into Mission().Weapons(), one for each bay, with -1 for an
    // empty bay. In the test data 0 is Viper, 1 Hornet, 2 SmartBomb, 3 Pulse and 4 Ion, so {0, 3,
    // -1} reads as Viper, Pulse and nothing.
    std::vector<int32_t> DefaultUnits() {
        const int32_t *u = Mission().DefaultUnits();
        return {u[0], u[1], u[2]};
    }
    // A screen without a stack counts as not holding the layer, which matters after a launch, when
    // the menu's stack is gone.
    static bool InStack(MenuScreen &screen, const engine::Layer *layer) {
        return screen.Stack() && screen.Stack()->Layers().Contains(layer);
    }
    // The pixels of the back buffer that the shown ship's drawing changes.
    int ShipPixels() {
        // Works by difference: one frame with the ship, one with every ship hidden, and a count of
        // the pixels that differ. No tick runs between the two frames, so no animation adds to the
        // count.
        const int n = display_.width * display_.height;
        engine::RenderFrame();
        // The pixels are copied because the second frame is drawn into the same buffer.
        const std::vector<uint16_t> withShip(display_.pixels, display_.pixels + n);
        std::vector<int32_t> shown;
        for (int i = 0; i < hangar->ShipCount(); ++i)
            if (world::KXObject *ship = hangar->Ship(i)) {
                // Each ship's own flag is remembered, not assumed, since only the previewed ship
                // has it set.
                shown.push_back(ship->RenderObject);
                ship->RenderObject = 0;
            }
        engine::RenderFrame();
        int changed = 0;
        for (int i = 0; i < n; ++i) changed += withShip[static_cast<size_t>(i)] != display_.pixels[i];
        // k advances only for ships that exist, in the same order as when the flags were saved, so
        // each ship gets its own flag back even if a slot is null. A test can go on using the
        // hangar after the measurement.
        for (int i = 0, k = 0; i < hangar->ShipCount(); ++i)
            if (world::KXObject *ship = hangar->Ship(i)) ship->RenderObject = shown[static_cast<size_t>(k++)];
        return changed;
    }
    BattleScreen *Battle() { return TheBattleScreen(); }
    // The weapon bays the battle gave the player ship.
    const world::WeaponBays &PlayerBays() {
        // The function returns a reference, so without a player ship it needs an object that
        // outlives the call. It also returns a value, which rules out ASSERT; the EXPECT records
        // the failure and the empty bays let the caller carry on.
        static const world::WeaponBays none;
        world::PlayerShip *ship = Battle()->World ? world::AsPlayerShip(Battle()->World->player.Get()) : nullptr;
        EXPECT_NE(ship, nullptr);
        return ship ? ship->bays : none;
    }
    // Ticks until the launch has switched to the battle (or given up).
    void RunLaunch() {
        // Reads the requested page first, so that a key or tap that asked for no launch fails here
        // and not later as a missing battle.
        ASSERT_EQ(menu->RequestedPage, PAGE_LAUNCH);
        // The loop ends in one of two ways: the battle has become the current screen, or the
        // transition is over with the menu still current, which is a refused launch. The caller
        // has to check which one happened.
        for (int n = 0; n < 200 && app.Current() == menu && menu->TransitionPending(); ++n) {
            menu->TickA();
            // The tick may already have switched screens; the frame is drawn only while the menu
            // is still the current one.
            if (app.Current() == menu) engine::RenderFrame();
        }
    }
    void TapNext() {
        const engine::SpriteAnimation &next = *menu->Bar()->NextButton();
        // Two pixels in from the button's top left corner puts the tap inside the picture,
        // wherever the layout has placed it.
        menu->OnStylus(engine::STYLUS_DOWN, next.x + 2, next.y + 2);
    }

    // Members are destroyed in reverse order of declaration, so the application goes before the
    // display and the platform it was given.
    platform::Platform platform_{std::make_unique<platform::VirtualClock>(), platform::CreateHeadlessVideo()};
    engine::DisplaySurface display_;
    GameApp app;
    MenuScreen *menu = nullptr;
    HangarPage *hangar = nullptr;
};

TEST_F(HangarTest, EnterListsTheMissionsShipsBuildsThePreviewAndSelectsTheFirstFreeShip) {
    EnterHangar();
    // The four ships come from mission 0, EnterHangar's default.
    ASSERT_EQ(hangar->ShipCount(), 4);
    engine::IniReader &layout = menu->Layout();
    layout.SelectSection("HANGAR");
    // Read from the same layout the page uses, so the test follows the data when the preview is
    // moved. The numbers are 16.16 fixed point, where 65536 is one unit.
    const render3d::Vec64 centre = {layout.GetInt(0, "hangar_3dcenter_x", 0), layout.GetInt(0, "hangar_3dcenter_y", 0),
                                    layout.GetInt(0, "hangar_3dcenter_z", 0)};
    EXPECT_GT(centre.z, 65536) << "ahead of the camera";
    // The names lose their first 6 characters, 8 after "S_".
    const char *labels[] = {"_Merlin", "_Falcon", "_Owl", "_Albatross"};
    // Phase 1 is a ship that may be chosen and 0 a locked one, here the Falcon in row 1. Every
    // later skip in these tests comes from that row.
    const int phases[] = {1, 0, 1, 1};
    for (int i = 0; i < 4; ++i) {
        const std::u16string &text = hangar->Row(i).Text();
        EXPECT_EQ(std::string(text.begin(), text.end()), labels[i]);
        EXPECT_EQ(hangar->Record(i).phase, phases[i]) << i;
        EXPECT_EQ(hangar->Row(i).Y(), 314 + 26 * i);
        ASSERT_NE(hangar->Ship(i), nullptr) << i;
        EXPECT_EQ(hangar->Ship(i)->Name, Mission().ShipNames()[static_cast<size_t>(i)]);
        EXPECT_EQ(hangar->Ship(i)->RenderObject, i == 0 ? 1 : 0) << "only the shown ship is drawn";
        EXPECT_EQ(hangar->Ship(i)->position, centre) << "the layout's raw position";
    }
    EXPECT_EQ(hangar->SelectedShip(), 0);
    EXPECT_EQ(hangar->PreviewShip(), hangar->Ship(0));
    EXPECT_STREQ(app.SelectedShipName, "Player_Merlin");
    EXPECT_EQ(Mission().SelectedShip(), 0);
    // Viper in the first bay, Pulse in the second and nothing in the third: selecting a ship on
    // entry has already written its weapons into the mission.
    EXPECT_EQ(DefaultUnits(), (std::vector<int32_t>{0, 3, -1}));
    // The bar sits 3 pixels above its row's text, and rows are 26 apart, so row 2 would put it at
    // 314 + 52 - 3 = 363.
    EXPECT_EQ(hangar->CursorTargetY(), 314 - 3);
    EXPECT_EQ(hangar->SelectionBar()->y, 311);

    // The page's own scene and camera, in the stack between the picture and the sprites.
    ASSERT_NE(hangar->Scene(), nullptr);
    EXPECT_EQ(hangar->Scene()->camera, hangar->Camera());
    EXPECT_EQ(hangar->Scene()->owner, hangar->SceneLayer());
    // In 16.16 these are 0.1875 and 0.125. The z of 0x2000 belongs to the entry only: after the
    // first ship change the camera comes to rest at z 0.
    EXPECT_EQ(hangar->Camera()->position, (render3d::Vec64{0, 0x3000, 0x2000}));
    EXPECT_EQ(hangar->Camera()->bottom, 300) << "the 3D area's height";
    EXPECT_EQ(Mission().Scene(), nullptr) << "the mission keeps no link to a scene the page deletes";
    const auto &layers = menu->Stack()->Layers();
    // Returns the depth at which a layer sits in the stack, or -1 when it is not there, so a
    // missing layer fails the comparisons below just as a misplaced one does.
    auto zOf = [&layers](const engine::Layer *l) {
        for (int i = 0; i < layers.Count(); ++i)
            if (layers[i].object == l) return static_cast<int>(layers[i].z);
        return -1;
    };
    EXPECT_EQ(zOf(hangar->HangarLayer()), 100);
    EXPECT_EQ(zOf(hangar->ViewLayer()), 110);
    EXPECT_EQ(zOf(hangar->SceneLayer()), 120);
    EXPECT_EQ(zOf(hangar->HangarSprites()), 130);
    EXPECT_EQ(zOf(menu->Bar()->MiniTextLayer()), 140);
    EXPECT_EQ(hangar->ViewLayer()->Backdrop()->flags, 0u) << "no backdrop over the hangar's picture";

    // The filter covers the 3D area until the first tick.
    EXPECT_EQ(hangar->Filter()->x, 480);
}

TEST_F(HangarTest, SlidersClimbOneStepPerTickFromZeroAfterEveryShipChange) {
    EnterHangar();
    const std::vector<int> merlin = {19, 25, 23, 0, 6};
    const std::vector<int> owl = {31, 31, 31, 31, 31};
    // Sliders rise by one a tick and the Merlin's highest stat is 25, so 40 ticks bring them all
    // to rest.
    Ticks(40);
    EXPECT_EQ(Sliders(), merlin);
    EXPECT_EQ(hangar->Record(0).stats, (std::array<int, STAT_COUNT>{19, 25, 23, 0, 6}));
    Key(engine::KEY_ID_DOWN);
    Ticks(11);  // the flight turns: the Owl is selected, every slider starts from 0
    ASSERT_EQ(hangar->SelectedShip(), 2);
    EXPECT_EQ(Sliders(), std::vector<int>(5, 0));
    // All of the Owl's stats are 31, so the five sliders climb together and k is the expected
    // frame of each. The three ticks after the loop show that they stop there.
    for (int k = 1; k <= 31; ++k) {
        Ticks(1);
        EXPECT_EQ(Sliders(), std::vector<int>(5, k)) << "tick " << k;
    }
    Ticks(3);
    EXPECT_EQ(Sliders(), owl);
    // Back to the Merlin: up passes the locked Falcon.
    Key(engine::KEY_ID_UP);
    ASSERT_EQ(hangar->ShipCursor(), 0);
    // The flight to the Owl ended long ago, so this one also takes its full 11 ticks to the turn,
    // where the sliders start from 0 again.
    Ticks(11);
    ASSERT_EQ(hangar->SelectedShip(), 0);
    Ticks(1);
    EXPECT_EQ(Sliders(), (std::vector<int>{1, 1, 1, 0, 1})) << "a zero stat stays at 0";
    // Together with the tick before, this makes 31, the longest climb a slider can have.
    Ticks(30);
    EXPECT_EQ(Sliders(), merlin);
}

TEST_F(HangarTest, BaysShowTheirWeaponsWithAmmunitionAndCarryThemIntoTheMission) {
    EnterHangar();
    Ticks(60);
    EXPECT_EQ(BayTexts(), (std::vector<std::string>{"Viper: 8", "Pulse: 1", ""}));
    EXPECT_EQ(hangar->WeaponPicture(0)->frame, 3) << "from ui\\weaponphase.ini";
    EXPECT_EQ(hangar->WeaponPicture(1)->frame, 1);
    EXPECT_NE(hangar->WeaponPicture(2)->flags & engine::INVISIBLE, 0u) << "an empty bay shows no picture";
    EXPECT_EQ(hangar->BayText(2).Sprite(), nullptr);
    ASSERT_NE(hangar->BayText(0).Sprite(), nullptr);
    EXPECT_EQ(hangar->BayText(0).X(), 318);
    EXPECT_EQ(hangar->BayText(1).Start(), -10);
    const world::WeaponList &weapons = Mission().Weapons();
    EXPECT_EQ(weapons[0]->ammunition, 8);
    EXPECT_EQ(weapons[0]->maxAmmunition, 8);
    EXPECT_EQ(weapons[3]->ammunition, 1) << "a laser bay shows 1";

    // The cases build on each other: one key press each goes from the Merlin to the Owl, the
    // Albatross and round to the Merlin again. The units are indexes into the weapon list, so {1,
    // 4, 2} must match the texts Hornet, Ion and SmartBomb.
    struct Case {
        int keyDowns;
        int ship;
        std::vector<std::string> texts;
        std::vector<int32_t> units;
        std::vector<int> frames;
    };
    const Case cases[] = {
        {1, 2, {"Hornet: 12", "Ion: 1", "SmartBomb: 2"}, {1, 4, 2}, {4, 2, 5}},
        // "Bay" 99 and 0 name nothing in the list: the mission's own defaults fill bays 1 and 2.
        {1, 3, {"Viper: 8", "Pulse: 1", "SmartBomb: 2"}, {0, 3, 2}, {3, 1, 5}},
        {1, 0, {"Viper: 8", "Pulse: 1", ""}, {0, 3, -1}, {3, 1, -1}},
    };
    for (const Case &c : cases) {
        for (int k = 0; k < c.keyDowns; ++k) Key(engine::KEY_ID_DOWN);
        // Sixty ticks cover the 19 of the flight and leave time for the bay texts to type out in
        // full.
        Ticks(60);
        ASSERT_EQ(hangar->SelectedShip(), c.ship);
        EXPECT_EQ(BayTexts(), c.texts) << c.ship;
        EXPECT_EQ(DefaultUnits(), c.units) << c.ship;
        EXPECT_EQ(Mission().SelectedShip(), c.ship);
        EXPECT_EQ(app.SelectedShipName, Mission().ShipNames()[static_cast<size_t>(c.ship)]);
        for (int b = 0; b < 3; ++b) {
            // A frame of -1 marks an empty bay, where the picture is hidden and its frame has no
            // meaning.
            if (c.frames[b] >= 0) {
                EXPECT_EQ(hangar->WeaponPicture(b)->frame, c.frames[b]) << c.ship << " bay " << b;
            }
        }
    }
}

TEST_F(HangarTest, AShipChangeFliesAwayElevenTicksSwapsAtTheTurnAndFliesBackInEight) {
    EnterHangar();
    Ticks(5);
    // A copy, since the ship's own matrix changes with the next tick.
    const render3d::Mat3 before = hangar->Ship(0)->orientation;
    Ticks(1);
    EXPECT_NE(hangar->Ship(0)->orientation, before) << "the preview turns while idle";
    // Because hidden ships turn along with the shown one, the ship that appears at the swap
    // carries on in the same pose.
    EXPECT_EQ(hangar->Ship(2)->orientation, hangar->Ship(0)->orientation) << "every ship takes the same pose";

    Key(engine::KEY_ID_DOWN);
    EXPECT_EQ(hangar->ChangeState(), HangarPage::CHANGE_AWAY);
    EXPECT_EQ(hangar->RequestedShip(), 2) << "the locked Falcon is skipped";
    float lastZ = 0.0f;
    for (int t = 1; t <= 10; ++t) {
        // The pose is taken anew before each tick, so the check fails on the very tick in which
        // the ship turns.
        const render3d::Mat3 pose = hangar->Ship(0)->orientation;
        Ticks(1);
        EXPECT_EQ(hangar->ChangeState(), HangarPage::CHANGE_AWAY) << t;
        EXPECT_EQ(hangar->SelectedShip(), 0) << "the old ship stays until the turn";
        EXPECT_EQ(hangar->Ship(0)->RenderObject, 1);
        EXPECT_LT(hangar->CameraZ(), lastZ);
        // The flight is computed in floating point, and the camera takes the value cut to whole
        // fixed-point units.
        EXPECT_EQ(hangar->Camera()->position.z, static_cast<int64_t>(hangar->CameraZ()));
        EXPECT_EQ(hangar->Ship(0)->orientation, pose) << "no turning while flying away";
        lastZ = hangar->CameraZ();
    }
    // Tick 11 does several things at once: the direction reverses, the selection moves from the
    // Merlin to the Owl and the drawing flag passes with it. Ten ticks were still the old ship's,
    // so the change cannot be seen half done.
    Ticks(1);  // the 11th tick: far enough, the ship is swapped
    EXPECT_EQ(hangar->ChangeState(), HangarPage::CHANGE_BACK);
    EXPECT_EQ(hangar->SelectedShip(), 2);
    EXPECT_EQ(hangar->Ship(0)->RenderObject, 0);
    EXPECT_EQ(hangar->Ship(2)->RenderObject, 1);
    EXPECT_EQ(hangar->PreviewShip(), hangar->Ship(2));
    EXPECT_FLOAT_EQ(hangar->CameraSpeed(), 2046.0f);
    EXPECT_FLOAT_EQ(hangar->CameraZ(), -802424.0f);
    for (int t = 1; t <= 7; ++t) {
        Ticks(1);
        EXPECT_EQ(hangar->ChangeState(), HangarPage::CHANGE_BACK) << t;
    }
    Ticks(1);
    EXPECT_EQ(hangar->ChangeState(), HangarPage::CHANGE_IDLE);
    // The way back must end on exactly 0 with the speed at 196 again. Any remainder would add up
    // over several ship changes and alter the 11 and 8 ticks that other tests count on.
    EXPECT_FLOAT_EQ(hangar->CameraZ(), 0.0f);
    EXPECT_FLOAT_EQ(hangar->CameraSpeed(), 196.0f);
    EXPECT_EQ(hangar->Camera()->position, (render3d::Vec64{0, 0x3000, 0}));
}

TEST_F(HangarTest, KeysSkipLockedShipsAndWrapBothWays) {
    EnterHangar();
    struct Step {
        int key;
        int cursor;
        bool flies;
    };
    // With row 1 locked the free rows are 0, 2 and 3. Down therefore runs 0, 2, 3, 0, and up runs
    // the same ring backwards. The last step is a key that must leave the choice alone.
    const Step steps[] = {
        {engine::KEY_ID_DOWN, 2, true},  // past the locked Falcon
        {engine::KEY_ID_DOWN, 3, true},
        {engine::KEY_ID_DOWN, 0, true},  // wraps to the first row
        {engine::KEY_ID_UP, 3, true},    // and back round
        {engine::KEY_ID_UP, 2, true},
        {engine::KEY_ID_UP, 0, true},    // past the Falcon upward
        {engine::KEY_ID_SPACE, 0, false},
    };
    for (const Step &s : steps) {
        // A flight takes 11 + 8 = 19 ticks, so after 30 the next key always meets an idle camera.
        Ticks(30);  // every flight over
        ASSERT_EQ(hangar->ChangeState(), HangarPage::CHANGE_IDLE);
        Key(s.key);
        EXPECT_EQ(hangar->ShipCursor(), s.cursor) << s.key;
        EXPECT_EQ(hangar->RequestedShip(), s.cursor);
        EXPECT_EQ(hangar->ChangeState() != HangarPage::CHANGE_IDLE, s.flies) << s.key;
        EXPECT_EQ(hangar->CursorTargetY(), 314 + 26 * s.cursor - 3);
    }
    // The selection bar slides to the row in steps of 2.
    Key(engine::KEY_ID_DOWN);
    // The bar rests at 311 here, since the last move from row 2 to row 0 was 52 pixels, or 26
    // ticks at 2 a tick, and 30 ticks have passed since.
    const int y0 = hangar->SelectionBar()->y;
    Ticks(1);
    EXPECT_EQ(hangar->SelectionBar()->y, y0 + 2);
    // The arrow is kept one pixel below the bar's top edge and moves with it.
    EXPECT_EQ(hangar->Arrow()->y, y0 + 3);
    Ticks(40);
    EXPECT_EQ(hangar->SelectionBar()->y, 314 + 2 * 26 - 3);
}

TEST_F(HangarTest, TapsOnARowFlyEvenToTheShownShipButNotToALockedOne) {
    EnterHangar();
    Ticks(60);
    const engine::SpriteAnimation *falcon = hangar->Row(1).Sprite();
    ASSERT_NE(falcon, nullptr);
    // The three taps use x 200, 460 and 5 to show that only the height decides which row is meant.
    menu->OnStylus(engine::STYLUS_DOWN, 200, falcon->y + 1);
    EXPECT_EQ(hangar->ChangeState(), HangarPage::CHANGE_IDLE) << "the Falcon is locked";
    const engine::SpriteAnimation *merlin = hangar->Row(0).Sprite();
    menu->OnStylus(engine::STYLUS_DOWN, 460, merlin->y + 1);
    EXPECT_EQ(hangar->ChangeState(), HangarPage::CHANGE_AWAY) << "the shown ship flies away and back";
    // The swap still happens at the turn, but from the Merlin to the Merlin; the flight keeps its
    // normal length of 11 ticks out and 8 back.
    Ticks(11);
    EXPECT_EQ(hangar->SelectedShip(), 0);
    Ticks(8);
    EXPECT_EQ(hangar->ChangeState(), HangarPage::CHANGE_IDLE);
    const engine::SpriteAnimation *owl = hangar->Row(2).Sprite();
    // The last pixel line of the text still belongs to the row, so owl->h - 1 tests the lower
    // edge.
    menu->OnStylus(engine::STYLUS_DOWN, 5, owl->y + owl->h - 1);
    EXPECT_EQ(hangar->ShipCursor(), 2);
    EXPECT_EQ(hangar->ChangeState(), HangarPage::CHANGE_AWAY);
}

TEST_F(HangarTest, APilotNamedTamburkSeesEveryShipUnlocked) {
    // The name is set before the hangar is entered, so that it is in place when the page fills its
    // ship records.
    app.ActivePilot()->SetName("TAMBURK");
    EnterHangar();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(hangar->Record(i).phase, 1) << i;
    Key(engine::KEY_ID_DOWN);
    EXPECT_EQ(hangar->ShipCursor(), 1) << "the Falcon may be chosen now";
}

TEST_F(HangarTest, AMissionWithTwoShipsShowsOnlyThoseRows) {
    EnterHangar(1);
    ASSERT_EQ(hangar->ShipCount(), 2);
    EXPECT_EQ(hangar->SelectedShip(), 1) << "the first row is locked";
    EXPECT_EQ(hangar->Row(2).Sprite(), nullptr);
    EXPECT_EQ(hangar->Row(3).Sprite(), nullptr);
    EXPECT_EQ(hangar->Ship(2), nullptr);
    // Hornet, Pulse and SmartBomb by their places in the weapon list, the same three that the bay
    // texts show below.
    EXPECT_EQ(DefaultUnits(), (std::vector<int32_t>{1, 3, 2}));
    Ticks(60);
    EXPECT_EQ(BayTexts(), (std::vector<std::string>{"Hornet: 12", "Pulse: 1", "SmartBomb: 2"}));
    for (int key : {engine::KEY_ID_DOWN, engine::KEY_ID_UP}) {
        // The search for the next free row comes round to row 1 itself. Unlike a tap on the shown
        // ship, a key that finds no other ship starts no flight.
        Key(key);
        EXPECT_EQ(hangar->ShipCursor(), 1) << "the only free ship";
        EXPECT_EQ(hangar->ChangeState(), HangarPage::CHANGE_IDLE);
    }
    // A tap below the listed rows selects nothing.
    menu->OnStylus(engine::STYLUS_DOWN, 100, 314 + 26 * 3 + 4);
    // The tap was at y 396, where a fourth row would be (314 + 3 * 26 = 392), so an unused row
    // must not answer as if it held a ship.
    EXPECT_EQ(hangar->ChangeState(), HangarPage::CHANGE_IDLE);
    EXPECT_TRUE(hangar->CanLaunch());
}

TEST_F(HangarTest, WithEveryShipLockedNothingLaunchesAndOnlyTheBackKeysAct) {
    EnterHangar(2);
    ASSERT_EQ(hangar->ShipCount(), 2);
    // The selection index stays at 0 although that ship is locked, so the null preview is what
    // tells that nothing is really chosen.
    EXPECT_EQ(hangar->SelectedShip(), 0);
    EXPECT_EQ(hangar->PreviewShip(), nullptr);
    Ticks(60);
    EXPECT_EQ(Sliders(), std::vector<int>(5, 0)) << "no stats";
    EXPECT_EQ(BayTexts(), (std::vector<std::string>{"", "", ""}));
    for (int b = 0; b < 3; ++b) EXPECT_NE(hangar->WeaponPicture(b)->flags & engine::INVISIBLE, 0u) << "no bays";
    for (int key : {engine::KEY_ID_DOWN, engine::KEY_ID_RIGHT, engine::KEY_ID_ACTION, engine::KEY_ID_APP4}) {
        Key(key);
        EXPECT_EQ(menu->RequestedPage, PAGE_HANGAR) << key;
        EXPECT_EQ(hangar->ChangeState(), HangarPage::CHANGE_IDLE);
    }
    TapNext();
    EXPECT_EQ(menu->RequestedPage, PAGE_HANGAR) << "Next does not launch a locked ship";
    // A launch asked for all the same finds no ship to fly: the hangar stays, the bar opens.
    menu->Request(PAGE_LAUNCH);
    // The request went straight to the menu, past the checks that stop the keys and the Next
    // button, and so reaches the launch's own refusal.
    RunLaunch();
    EXPECT_EQ(app.Current(), menu);
    EXPECT_EQ(menu->CurrentPage, PAGE_HANGAR);
    EXPECT_FALSE(menu->TransitionPending());
    EXPECT_EQ(menu->Bar()->Motion(), MenuBottomBar::OPENING);
    EXPECT_NE(hangar->Scene(), nullptr) << "the page did not leave";
    // The bar was still opening after the refused launch; it comes to rest before the back key is
    // tried.
    Settle();
    Key(engine::KEY_ID_LEFT);
    EXPECT_EQ(menu->RequestedPage, PAGE_HQ);
}

TEST_F(HangarTest, ANewCampaignPackKeepsTheMissionsLinkToAPackThatExists) {
    EnterHangar();
    ASSERT_EQ(Mission().Pack(), app.CampaignPack.get());
    // The application owns the pack and the mission only points to it. Reloading replaces the
    // pack, so the mission's pointer has to be moved to the new one or it would refer to a deleted
    // object.
    menu->ReloadMissionPack();
    ASSERT_NE(app.CampaignPack, nullptr);
    EXPECT_EQ(Mission().Pack(), app.CampaignPack.get()) << "the mission follows to the new pack";
    EXPECT_EQ(Mission().Pack()->Missions().Count(), 3);
}

// The projected centre of the previewed ship, and the pixels that the ship's drawing changes.
TEST_F(HangarTest, ThePreviewIsDrawnIntoTheBackBufferWhereTheProjectionPutsTheShip) {
    EnterHangar();
    // Frames are drawn along with the ticks here, and the transition is long over, so the two
    // frames compared below differ by the ship alone.
    Ticks(40, true);
    const int n = display_.width * display_.height;
    engine::RenderFrame();
    const std::vector<uint16_t> withShip(display_.pixels, display_.pixels + n);
    // Mission 0 fills all four slots, so no null check is needed. The flags are not restored, as
    // nothing after this uses the preview.
    for (int i = 0; i < 4; ++i) hangar->Ship(i)->RenderObject = 0;
    engine::RenderFrame();
    // The box starts inside out, so the first changed pixel sets all four edges. If nothing
    // changes, right - left stays at -481 and the size check fails too.
    int left = 480, right = -1, top = 640, bottom = -1, changed = 0;
    for (int y = 0; y < display_.height; ++y)
        for (int x = 0; x < display_.width; ++x) {
            // The factor 480 is the display width opened in SetUp.
            if (withShip[static_cast<size_t>(y * 480 + x)] == display_.pixels[y * 480 + x]) continue;
            ++changed;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    // The ship lies 26 units ahead, 0.38 below the camera: its centre projects to about
    // (240, 157) in the 300-row area.
    EXPECT_GT(changed, 8000) << "a ship of a few hundred pixels across";
    EXPECT_GE(top, 0);
    EXPECT_LT(bottom, 300) << "nothing outside the 3D area";
    EXPECT_NEAR((left + right) / 2, 240, 40);
    EXPECT_NEAR((top + bottom) / 2, 157, 40);
    EXPECT_GT(right - left, 150);
}

TEST_F(HangarTest, LaunchEntersTheBattleWithTheShipAndBaysOnScreen) {
    EnterHangar();
    PilotRecord *pilot = app.ActivePilot();
    // The pilot's counters are given values other than zero, so the zeros checked after the launch
    // prove that it cleared them.
    pilot->Replays = 4;
    pilot->MissionTime = 77;
    for (int32_t &c : pilot->MissionCounts) c = 5;
    Ticks(40);
    Key(engine::KEY_ID_DOWN);  // to the Owl
    // One tick more than the 19 of the flight, so the Owl is selected and its bays are filled
    // before Next is tapped.
    Ticks(20);
    ASSERT_EQ(hangar->SelectedShip(), 2);
    TapNext();
    RunLaunch();
    ASSERT_EQ(app.Current(), Battle());
    EXPECT_EQ(Battle()->GameMode, GAME_MODE_CAMPAIGN);
    ASSERT_EQ(Battle()->LastRefusal(), "");
    EXPECT_STREQ(app.SelectedShipName, "S_Player_Owl");
    EXPECT_EQ(Mission().SelectedShip(), 2);
    ASSERT_NE(Battle()->World, nullptr);
    world::KXObject *player = Battle()->World->player.Get();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->MaxSpeed, 9 * 65536) << "the Owl's template flies";
    const world::WeaponBays &bays = PlayerBays();
    // The hangar's three bays arrive one place higher in the ship: bay 0 holds the lasergun, which
    // the hangar does not list, and 1 to 3 hold the chosen weapons.
    ASSERT_NE(bays[1], nullptr);
    EXPECT_EQ(bays[0]->name, "lasergun");
    EXPECT_EQ(bays[1]->name, "Hornet");
    EXPECT_EQ(bays[1]->ammunition, 12) << "missiles filled from their capacity";
    EXPECT_EQ(bays[2]->name, "Ion");
    ASSERT_NE(bays[3], nullptr);
    EXPECT_EQ(bays[3]->name, "SmartBomb");
    EXPECT_EQ(bays[3]->ammunition, 2);
    const world::WeaponList &weapons = Mission().Weapons();
    // In the order of the weapon list: Viper, Hornet, SmartBomb, Pulse, Ion. The two lasers are
    // back at 0 here, although the hangar sets 1 for a laser it shows in a bay.
    const int capacity[] = {8, 12, 2, 0, 0};
    for (int i = 0; i < weapons.Count(); ++i) {
        EXPECT_EQ(weapons[i]->ammunition, capacity[i]) << weapons[i]->name;
        EXPECT_EQ(weapons[i]->maxAmmunition, capacity[i]) << weapons[i]->name;
    }
    EXPECT_EQ(pilot->Replays, 0);
    EXPECT_EQ(pilot->MissionTime, 0);
    for (int32_t c : pilot->MissionCounts) EXPECT_EQ(c, 0);
    // The page's scene and the menu's stack are both gone once the battle is current, so nothing
    // of the preview is left beside the battle's world.
    EXPECT_EQ(hangar->Scene(), nullptr) << "the page left before the battle";
    EXPECT_EQ(menu->Stack(), nullptr);
}

TEST_F(HangarTest, ALaunchDuringTheFlightTakesTheShipTheCursorChose) {
    EnterHangar();
    Ticks(40);
    Key(engine::KEY_ID_DOWN);
    // The first press goes to row 2 and the second to row 3 while the flight is already under way:
    // the cursor and the requested ship run ahead of the selected one.
    Key(engine::KEY_ID_DOWN);  // the Albatross
    Ticks(3);
    ASSERT_EQ(hangar->ChangeState(), HangarPage::CHANGE_AWAY);
    // The turn comes only at tick 11, so the Merlin is still selected. A launch that used the
    // selection would take the wrong ship and the wrong bays.
    ASSERT_EQ(hangar->SelectedShip(), 0);
    Key(engine::KEY_ID_RIGHT);
    RunLaunch();
    ASSERT_EQ(app.Current(), Battle());
    ASSERT_EQ(Battle()->LastRefusal(), "");
    EXPECT_STREQ(app.SelectedShipName, "Player_Albatross");
    EXPECT_EQ(Mission().SelectedShip(), 3);
    // 0.08 * 65536 is 5242.88, and the fraction is cut.
    EXPECT_EQ(Battle()->World->player.Get()->MaxSpeed, 5242) << "0.08";
    const world::WeaponBays &bays = PlayerBays();
    ASSERT_NE(bays[3], nullptr);
    // These are the Albatross's bays {0, 3, 2}. The swap that would have filled them had not
    // happened when the launch was asked for, so the launch has to do it itself.
    EXPECT_EQ(bays[1]->name, "Viper");
    EXPECT_EQ(bays[2]->name, "Pulse");
    EXPECT_EQ(bays[3]->name, "SmartBomb");
}

TEST_F(HangarTest, HangarToBattleAndBackAgainLeavesNothingBehind) {
    for (int round = 0; round < 3; ++round) {
        // The rounds use missions 0, 1 and 0 again, so the last one returns to a mission whose
        // ships and models were already built and released once.
        EnterHangar(round % 2);
        Ticks(30);
        ASSERT_TRUE(InStack(*menu, hangar->SceneLayer()));
        EXPECT_EQ(hangar->ShipCount(), round % 2 ? 2 : 4);
        // ShipPixels hides and restores the ships, so the launch that follows still finds the
        // preview as it was.
        EXPECT_GT(ShipPixels(), 5000) << "the preview shows in round " << round;
        Key(engine::KEY_ID_ACTION);
        RunLaunch();
        ASSERT_EQ(app.Current(), Battle()) << round;
        ASSERT_EQ(Battle()->LastRefusal(), "") << round;
        // A few ticks and a frame make the battle really run and draw before it is left, so that
        // leaving it has something to clean up.
        for (int t = 0; t < 5; ++t) Battle()->TickA();
        engine::RenderFrame();
        // "*CONTINUE" from the results page: back to the e-mail page of the campaign.
        app.ReturnToMenu(0);
        ASSERT_EQ(app.Current(), menu);
        Settle();
        ASSERT_EQ(menu->CurrentPage, PAGE_HQ) << round;
    }
}

TEST_F(HangarTest, LeavingForTheEmailPageTakesEveryLayerOut) {
    EnterHangar();
    Ticks(20);
    Key(engine::KEY_ID_DOWN);  // a flight in progress when the page leaves
    // The pointer is taken before the page leaves, so that the later check looks for the very
    // layer that was on screen.
    const engine::Layer *sprites = hangar->HangarSprites();
    Key(engine::KEY_ID_LEFT);
    Settle();
    ASSERT_EQ(menu->CurrentPage, PAGE_HQ);
    EXPECT_FALSE(InStack(*menu, hangar->HangarLayer()));
    EXPECT_FALSE(InStack(*menu, sprites));
    EXPECT_EQ(hangar->SceneLayer(), nullptr);
    EXPECT_EQ(hangar->ViewLayer(), nullptr);
    EXPECT_EQ(hangar->Scene(), nullptr);
    // The flight was cut off by leaving, and its state must not survive, or the next visit would
    // begin in the middle of a ship change.
    EXPECT_EQ(hangar->ChangeState(), HangarPage::CHANGE_IDLE);
    EXPECT_FALSE(InStack(*menu, menu->Bar()->MiniTextLayer()));
    EXPECT_EQ(hangar->Ship(0), nullptr);
    // And in again: a fresh scene.
    EnterHangar();
    // The count and the ship objects are built afresh on each entry; after the leave above,
    // Ship(0) was null.
    EXPECT_EQ(hangar->ShipCount(), 4);
    EXPECT_NE(hangar->Ship(0), nullptr);
}

}  // namespace
