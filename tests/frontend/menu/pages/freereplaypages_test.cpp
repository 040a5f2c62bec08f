// The free game and replay pages over the sample data set with a campaign pack of known
// missions: the free game's entries by keys and taps (the game mode each sets), the replay
// list's length and its clamps, the cursor and the list moving by held keys and arrows (never
// together), the tap arithmetic, and the position kept between visits until the pilot changes.

#include "frontend/menu/pages/freegamepage.h"
#include "frontend/menu/pages/replaypage.h"

#include <gtest/gtest.h>

#include "engine/sprite/spritelayer.h"
#include "frontend/battle/battlescreen.h"
#include "pagesfixture.h"
#include "render3d/assets/materialcache.h"
#include "render3d/assets/modelcache.h"

using namespace frontend;

namespace {

constexpr int AREA_Y = 160, BUTT_Y = 171, BUTT_DY = 40, ROWS = 9, MARGIN = 14;

class FreeReplayTest : public pages_fixture::PagesTest {
protected:
    FreeGamePage &Free() { return *dynamic_cast<FreeGamePage *>(menu->Page(PAGE_FREE_GAME)); }
    ReplayPage &Replay() { return *dynamic_cast<ReplayPage *>(menu->Page(PAGE_REPLAY)); }
    // From the main menu through the free game to the replay list.
    void OpenReplay() {
        GoTo(PAGE_FREE_GAME);
        GoTo(PAGE_REPLAY);
    }
    // Ticks until neither the cursor nor the list moves (at most limit ticks).
    void Rest(int limit = 200) {
        for (int n = 0; n < limit && (Replay().CursorMoving() || Replay().ListScrolling()); ++n) menu->TickA();
    }
    void Press(int keyId) {
        Key(keyId);
        Rest();
    }
};

TEST_F(FreeReplayTest, FreeGameEntriesByKeysAndTapsSetTheGameMode) {
    UsePack(4);
    Start(pages_fixture::SettingsText({{"MAX", 2}}, 0));
    GoTo(PAGE_FREE_GAME);
    EXPECT_TRUE(InStack(Free().Layer()));
    EXPECT_EQ(Free().Selection(), FreeGamePage::ENTRY_REPLAY);
    Ticks(3);
    EXPECT_TRUE(Visible(Free().Description(0).Sprite()));
    EXPECT_FALSE(Visible(Free().Description(1).Sprite()));
    const engine::SpriteAnimation *d0 = Free().Description(0).Sprite();
    Ticks(200);
    d0 = Free().Description(0).Sprite();
    EXPECT_NEAR(d0->x + d0->w / 2, 240, 1) << "the whole description centred";

    // Down: Survival, its description types; enter chooses it.
    Key(engine::KEY_ID_DOWN);
    EXPECT_EQ(Free().Selection(), FreeGamePage::ENTRY_SURVIVAL);
    EXPECT_EQ(Free().TargetY(), 200 + 44 - 3);
    EXPECT_EQ(Free().Description(1).Count(), 0) << "restarted";
    Ticks(2);
    EXPECT_FALSE(Visible(Free().Description(0).Sprite()));
    EXPECT_TRUE(Visible(Free().Description(1).Sprite()));
    Key(engine::KEY_ID_ACTION);
    EXPECT_EQ(menu->GameMode, GAME_MODE_SURVIVAL);
    EXPECT_EQ(menu->RequestedPage, PAGE_HANGAR);
    Settle();
    EXPECT_EQ(menu->MissionPath, "missions/corsairpack/scenes/freegame/free_m1.def");

    // Back on the free game, down wraps to Replay (the bar jumps) and right chooses it.
    GoTo(PAGE_FREE_GAME);
    Key(engine::KEY_ID_DOWN);
    EXPECT_EQ(Free().Selection(), FreeGamePage::ENTRY_REPLAY);
    EXPECT_EQ(Free().SelectionBar()->y, 200 - 3);
    Key(engine::KEY_ID_RIGHT);
    EXPECT_EQ(menu->RequestedPage, PAGE_REPLAY);
    Settle();
    EXPECT_EQ(menu->GameMode, GAME_MODE_REPLAY);

    // Taps on the rows choose at once; up from Replay wraps to Survival.
    GoTo(PAGE_FREE_GAME);
    TapOn(Free().Entry(1).Sprite());
    EXPECT_EQ(menu->RequestedPage, PAGE_HANGAR);
    EXPECT_EQ(menu->GameMode, GAME_MODE_SURVIVAL);
    Settle();
    GoTo(PAGE_FREE_GAME);
    TapOn(Free().Entry(0).Sprite());
    EXPECT_EQ(menu->RequestedPage, PAGE_REPLAY);
    Settle();
    GoTo(PAGE_FREE_GAME);
    Key(engine::KEY_ID_UP);
    EXPECT_EQ(Free().Selection(), FreeGamePage::ENTRY_SURVIVAL);
    TapNext();
    EXPECT_EQ(menu->RequestedPage, PAGE_HANGAR);
    Settle();
    GoTo(PAGE_FREE_GAME);
    TapExit();
    EXPECT_EQ(menu->RequestedPage, PAGE_MAIN);
    Settle();
    EXPECT_FALSE(InStack(Free().Layer()));
}

TEST_F(FreeReplayTest, ListHoldsTheMissionsReachedWithinThePack) {
    struct Case {
        int pack, mission, names, lastRow;
        bool downOn;
    } cases[] = {{16, 0, 1, 0, false}, {16, 7, 8, 7, false}, {16, 8, 9, 8, false},
                 {16, 15, 16, 8, true}, {4, 15, 4, 3, false}, {0, 3, 0, -1, false}};
    Start(pages_fixture::SettingsText({{"MAX", 0}}, 0));
    GoTo(PAGE_FREE_GAME);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.pack) + " " + std::to_string(c.mission));
        UsePack(c.pack);
        app.Pilots[0]->Mission = c.mission;
        GoTo(PAGE_REPLAY);
        EXPECT_EQ(menu->GameMode, GAME_MODE_REPLAY);
        EXPECT_EQ(Replay().LastMission(), c.names - 1);
        EXPECT_EQ(Replay().LastRow(), c.lastRow);
        const engine::SpriteLayer &list = *Replay().ListLayer();
        ASSERT_EQ(list.Sprites().Count(), c.names);
        for (int i = 0; i < c.names; ++i) {
            const engine::SpriteAnimation &name = *list.Sprites()[i].object;
            EXPECT_EQ(name.y, MARGIN + i * BUTT_DY);
            EXPECT_NEAR(name.x + name.w / 2, 240, 1);
        }
        EXPECT_EQ(list.X(), 0);
        EXPECT_EQ(list.Y(), AREA_Y);
        menu->TickA();
        EXPECT_EQ(Replay().UpArrow()->frame, 0);
        EXPECT_EQ(Replay().DownArrow()->frame, c.downOn ? 1 : 0);
        EXPECT_EQ(menu->ReplayMission, 0);
        // Down goes no further than the last mission.
        for (int i = 0; i < 20; ++i) Press(engine::KEY_ID_DOWN);
        EXPECT_EQ(menu->ReplayMission, std::max(c.names - 1, 0));
        GoTo(PAGE_FREE_GAME);
    }
}

TEST_F(FreeReplayTest, HeldKeysMoveTheCursorThenScrollAndNeverBothAtOnce) {
    UsePack(16);
    Start(pages_fixture::SettingsText({{"MAX", 15}}, 0));
    OpenReplay();
    const uint32_t down = engine::KeyBitFromIndex(engine::KEY_ID_DOWN), up = engine::KeyBitFromIndex(engine::KEY_ID_UP);
    menu->OnKey(engine::KEY_DOWN, engine::KEY_ID_DOWN, 0);
    menu->keyBits = down;
    int lastTop = 0;
    for (int n = 0; n < 400; ++n) {
        menu->TickA();
        EXPECT_FALSE(Replay().CursorMoving() && Replay().ListScrolling()) << n;
        if (Replay().ListTop() != lastTop) {
            EXPECT_EQ(Replay().CursorRow(), ROWS - 1) << "the list scrolls only from the last visible row";
            EXPECT_EQ(Replay().ListTop(), lastTop + 1);
            lastTop = Replay().ListTop();
        }
        EXPECT_EQ(Replay().CursorBar()->y, Replay().CursorY());
        EXPECT_EQ(Replay().Arrow()->y, Replay().CursorY());
    }
    EXPECT_EQ(Replay().CursorRow(), ROWS - 1);
    EXPECT_EQ(Replay().ListTop(), 16 - ROWS);
    EXPECT_EQ(menu->ReplayMission, 15);
    EXPECT_EQ(Replay().ListScroll(), BUTT_DY * 7);
    EXPECT_EQ(Replay().ListLayer()->ScrollY(), BUTT_DY * 7);
    EXPECT_EQ(Replay().CursorY(), BUTT_Y + BUTT_DY * 8);
    EXPECT_EQ(Replay().DownArrow()->frame, 0);
    EXPECT_EQ(Replay().UpArrow()->frame, 1);

    menu->keyBits = up;
    for (int n = 0; n < 400; ++n) menu->TickA();
    EXPECT_EQ(menu->ReplayMission, 0);
    EXPECT_EQ(Replay().ListTop(), 0);
    EXPECT_EQ(Replay().CursorRow(), 0);
    EXPECT_EQ(Replay().ListScroll(), 0);
    menu->keyBits = 0;
}

TEST_F(FreeReplayTest, TapsOnRowsChooseByTheirArithmetic) {
    UsePack(16);
    Start(pages_fixture::SettingsText({{"MAX", 15}}, 0));
    OpenReplay();
    struct Case {
        int y, chosen;  // -1: ignored
    } cases[] = {
        {175, 0},  {174, -1},  // only below the list's top margin
        {204, 0},  {205, -1},  // the lowest eighth of a row is ignored
        {210, 1},  {500, 8},
        {531, -1},  // a tenth row does not exist
        {120, -1}, {620, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.y);
        Tap(100, c.y);
        if (c.chosen < 0) {
            EXPECT_EQ(menu->RequestedPage, PAGE_REPLAY);
            continue;
        }
        EXPECT_EQ(menu->RequestedPage, PAGE_HANGAR);
        EXPECT_EQ(menu->ReplayMission, c.chosen);
        EXPECT_EQ(Replay().SavedMission(), c.chosen);
        EXPECT_EQ(Replay().CursorBar()->y, MARGIN + BUTT_DY * c.chosen - 3 + AREA_Y);
        Settle();
        EXPECT_EQ(menu->MissionPath, "m" + std::to_string(c.chosen + 1) + ".def") << "the chosen mission";
        GoTo(PAGE_REPLAY);
        EXPECT_EQ(menu->ReplayMission, c.chosen) << "the same position again";
        EXPECT_EQ(Replay().CursorRow(), c.chosen);
    }
    // Rows past the pilot's missions are no choice.
    GoTo(PAGE_FREE_GAME);
    app.Pilots[0]->Mission = 2;
    GoTo(PAGE_REPLAY);
    Tap(100, 175 + 3 * BUTT_DY);
    EXPECT_EQ(menu->RequestedPage, PAGE_REPLAY);
    Tap(100, 175 + 2 * BUTT_DY);
    EXPECT_EQ(menu->RequestedPage, PAGE_HANGAR);
}

TEST_F(FreeReplayTest, ArrowsScrollWhileHeldAndStopAtTheEnds) {
    UsePack(16);
    Start(pages_fixture::SettingsText({{"MAX", 15}}, 0));
    OpenReplay();
    menu->TickA();
    ASSERT_EQ(Replay().DownArrow()->frame, 1);
    // Ten taps before the next tick: the end is tested at every tap.
    for (int i = 0; i < 10; ++i) TapOn(Replay().DownArrow());
    EXPECT_EQ(Replay().ListTop(), 7);
    EXPECT_EQ(Replay().ListScrollTarget(), BUTT_DY * 7);
    Rest(400);
    EXPECT_EQ(Replay().ListScroll(), BUTT_DY * 7);
    EXPECT_EQ(menu->ReplayMission, 7) << "the cursor row stays, the mission under it changes";
    Key(engine::KEY_ID_DOWN);  // the keys work again once the list rests
    EXPECT_TRUE(Replay().CursorMoving());
    Rest();

    // The up arrow held: one row per finished scroll until the top, then it lets go.
    menu->OnStylus(engine::STYLUS_DOWN, Replay().UpArrow()->x + 2, Replay().UpArrow()->y + 2);
    EXPECT_TRUE(Replay().UpHeld());
    int scrollsSeen = 0;
    for (int n = 0; n < 200; ++n) {
        const int top = Replay().ListTop();
        menu->TickA();
        if (Replay().ListTop() != top) ++scrollsSeen;
    }
    EXPECT_EQ(Replay().ListTop(), 0);
    EXPECT_EQ(scrollsSeen, 6) << "the first row went with the tap";
    EXPECT_FALSE(Replay().UpHeld());
    EXPECT_EQ(Replay().UpArrow()->frame, 0);

    // Down held, let go elsewhere after one row: the scroll under way ends, no more follow.
    menu->OnStylus(engine::STYLUS_DOWN, Replay().DownArrow()->x + 2, Replay().DownArrow()->y + 2);
    Ticks(5);
    menu->OnStylus(engine::STYLUS_UP, 10, 300);
    Rest();
    EXPECT_EQ(Replay().ListTop(), 1);
    Ticks(30);
    EXPECT_EQ(Replay().ListTop(), 1);
}

TEST_F(FreeReplayTest, PositionKeptUntilThePilotChangesAndClampedIntoTheList) {
    UsePack(16);
    Start(pages_fixture::SettingsText({{"MAX", 15}, {"TWO", 15}}, 0));
    OpenReplay();
    for (int i = 0; i < 12; ++i) Press(engine::KEY_ID_DOWN);
    ASSERT_EQ(menu->ReplayMission, 12);
    ASSERT_EQ(Replay().ListTop(), 4);
    Key(engine::KEY_ID_RIGHT);
    EXPECT_EQ(menu->RequestedPage, PAGE_HANGAR);
    Settle();
    EXPECT_EQ(menu->MissionPath, "m13.def");
    GoTo(PAGE_REPLAY);
    EXPECT_EQ(menu->ReplayMission, 12);
    EXPECT_EQ(Replay().ListTop(), 4);
    EXPECT_EQ(Replay().ListLayer()->ScrollY(), 4 * BUTT_DY);

    // A position past the pilot's missions comes back into the list.
    GoTo(PAGE_FREE_GAME);
    app.Pilots[0]->Mission = 3;
    GoTo(PAGE_REPLAY);
    EXPECT_EQ(menu->ReplayMission, 3);
    EXPECT_LE(Replay().ListTop(), 3);
    EXPECT_GE(Replay().CursorRow(), 0);
    EXPECT_LE(Replay().CursorRow(), Replay().LastRow());
    EXPECT_EQ(Replay().ListTop() + Replay().CursorRow(), 3);
    Replay().SetReplayChoice();

    // Another pilot: the position starts at the first mission again.
    GoTo(PAGE_FREE_GAME);
    GoTo(PAGE_MAIN);
    GoTo(PAGE_PILOTS);
    Key(engine::KEY_ID_DOWN);
    ASSERT_EQ(app.ActPilot, 1);
    Key(engine::KEY_ID_LEFT);
    Settle();
    OpenReplay();
    EXPECT_EQ(menu->ReplayMission, 0);
    EXPECT_EQ(Replay().ListTop(), 0);
}

// The whole application with its battle screen: the replay chosen on the list is the one the
// battle screen is told to fly.
class ReplayBattleTest : public menu_data::MenuDataTest {
protected:
    void SetUp() override {
        render3d::FreeAllModels();
        folder.Write("gamesettings.ini", pages_fixture::SettingsText({{"MAX", 1}}, 0));
        MenuDataTest::SetUp();
        platform::SetCurrent(&platform_);
        GameApp::SetDefaultControls();
        SetGameScreenMakers({MakeMenuScreen, nullptr, nullptr});
        InstallBattleScreenMaker();
        engine::DisplayOpen(&display_, engine::DISPLAY_UPRIGHT, 480, 640);
        app.Init(&display_);
        menu = static_cast<MenuScreen *>(app.MenuScreen);
    }
    void TearDown() override {
        app.Shutdown();
        app.Mission.reset();
        render3d::FreeAllModels();
        render3d::FreeAllMaterials();
        engine::SetCurrentScreen(nullptr);
        engine::DisplayClose(&display_);
        SetGameScreenMakers({});
        platform::SetCurrent(nullptr);
        MenuDataTest::TearDown();
    }
    void Settle() { ASSERT_GT(TickUntilSettled(*menu), 0); }

    platform::Platform platform_{std::make_unique<platform::VirtualClock>(), platform::CreateHeadlessVideo()};
    engine::DisplaySurface display_;
    GameApp app;
    MenuScreen *menu = nullptr;
};

TEST_F(ReplayBattleTest, TheChosenReplayIsTheBattlesReplayIndex) {
    Settle();
    ASSERT_EQ(menu->CurrentPage, PAGE_MAIN);
    auto *battle = dynamic_cast<BattleScreen *>(app.BattleScreen());
    ASSERT_NE(battle, nullptr);
    menu->Request(PAGE_FREE_GAME);
    Settle();
    menu->Request(PAGE_REPLAY);
    Settle();
    auto *replay = dynamic_cast<ReplayPage *>(menu->Page(PAGE_REPLAY));
    ASSERT_EQ(replay->LastMission(), 1);
    menu->OnKey(engine::KEY_DOWN, engine::KEY_ID_DOWN, 0);
    for (int n = 0; n < 50; ++n) menu->TickA();
    ASSERT_EQ(menu->ReplayMission, 1);
    battle->ReplayIndex = 0;
    menu->OnStylus(engine::STYLUS_DOWN, menu->Bar()->NextButton()->x + 2, menu->Bar()->NextButton()->y + 2);
    Settle();
    EXPECT_EQ(menu->CurrentPage, PAGE_HANGAR);
    EXPECT_EQ(battle->ReplayIndex, 1);
    ASSERT_NE(app.CampaignPack, nullptr);
    EXPECT_EQ(menu->MissionPath, app.CampaignPack->Missions()[1]->missionFile) << "the hangar holds that mission";
}

}  // namespace
