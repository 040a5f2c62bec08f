// The page machine through recording pages: the order pages are made in, every transition
// pair (bar closes, leave, enter, bar opens), the bar's frames and tick counts, input refused
// while the bar moves; and the tables the machine runs on.

#include "frontend/menu/menuscreen.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/files/inireader.h"
#include "frontend/app/gameapp.h"
#include "game/weapons.h"
#include "engine/shell/screenmanager.h"
#include "platform/platform.h"
#include "engine/sprite/spriteanim.h"
#include "menudatafixture.h"

using namespace frontend;

namespace {

// A page that writes what the machine does to it into a shared log, with the bar's state.
class RecordingPage : public MenuPage {
public:
    // The page holds only a reference to the log, so the log must outlive the screen that owns the
    // page. As a fixture member it does: a test's local screen is gone before the fixture is.
    RecordingPage(MenuScreen &screen, int id, std::vector<std::string> &log) : MenuPage(screen, id), log_(log) {}
    void Init() override { log_.push_back("init " + std::to_string(Id())); }
    // A nonzero argument shows as a trailing plus, so one string checks the call order, the bar's
    // state at that moment and whether an argument came along. The first entry of the main menu
    // has the plus, the entries after later transitions have none.
    void Enter(int arg) override { log_.push_back("enter " + std::to_string(Id()) + Bar() + (arg ? " +" : "")); }
    void Leave() override { log_.push_back("leave " + std::to_string(Id()) + Bar()); }
    void Tick() override { ++ticks; }
    // Returning 1 lets the screen go on with the key, so its own confirm and back handling still
    // runs behind this page. With 0 the page would swallow the key and the request checks below
    // would see no page change.
    int OnKey(int, int, int) override {
        ++keys;
        return 1;
    }
    int OnStylus(int, int, int) override {
        ++taps;
        return 1;
    }
    int ticks = 0, keys = 0, taps = 0;

private:
    // The null check has to come first: the screen has no bar after it was left for the battle, as
    // the launch test shows.
    std::string Bar() const {
        const MenuBottomBar *bar = screen_.Bar();
        if (!bar) return " (no bar)";
        return bar->IsOpen() ? " (bar open)" : " (bar closed)";
    }
    std::vector<std::string> &log_;
};

// Runs a real MenuScreen on pages that only record. The map holds plain pointers to pages the
// screen owns, so a test must keep the screen alive for as long as it uses them.
class PageMachineTest : public menu_data::MenuDataTest {
protected:
    // A screen with recording pages for every id but the title's, through the title (no
    // splashes) to the main menu with the bar open; the log then starts empty.
    std::unique_ptr<MenuScreen> MakeScreen() {
        auto screen = std::make_unique<MenuScreen>(&display, [this](MenuScreen &s, int id) -> std::unique_ptr<MenuPage> {
            if (id == PAGE_TITLE) return nullptr;
            auto page = std::make_unique<RecordingPage>(s, id, log);
            // Noted before the return, which moves ownership to the screen and leaves the local
            // pointer empty.
            pages[id] = page.get();
            return page;
        });
        // Has to be set before Enter, which starts the path through the title; set later, the
        // splashes would already be under way.
        screen->TitleSeen = 1;
        screen->Enter(0);
        // EXPECT and not ASSERT, because a fatal assertion needs a function returning void. The
        // log is not cleared here: it still holds the init lines and the first enter, which the
        // next test compares, so other tests clear it or count from its present size.
        EXPECT_GT(TickUntilSettled(*screen), 0);
        return screen;
    }

    std::vector<std::string> log;
    std::map<int, RecordingPage *> pages;
};

TEST_F(PageMachineTest, PagesAreMadeInTheirOrderAndTheTitleLeadsToTheMainMenu) {
    auto screen = MakeScreen();
    // All pages are made before the first one is entered, and not in the order of their ids. The
    // title has no line because the factory returns null for it. The main menu is entered while
    // the bar is still closed, and the bar opens afterwards.
    const std::vector<std::string> expected = {"init 7",  "init 5", "init 15", "init 6",  "init 3",
                                               "init 2",  "init 1", "init 8",  "init 11", "init 4",
                                               "enter 1 (bar closed) +"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(screen->CurrentPage, PAGE_MAIN);
    EXPECT_EQ(screen->GameMode, GAME_MODE_CAMPAIGN);
    ASSERT_NE(screen->Bar(), nullptr);
    EXPECT_TRUE(screen->Bar()->IsOpen());
    EXPECT_EQ(screen->Bar()->ExitButton()->frame, 0);
    EXPECT_EQ(screen->Bar()->NextButton()->frame, 0);
}

// The steps are written without the bar's state, which the test appends. An empty list is a pair
// that changes the page but calls neither Leave nor Enter, such as 4 to 6; 1 to 7 leaves the old
// page without entering the new one.
struct PairCase {
    int from, to;
    std::vector<std::string> steps;
};

TEST_F(PageMachineTest, EveryPairLeavesAndEntersWithTheBarClosedThenReopens) {
    const std::vector<PairCase> cases = {
        {1, 2, {"leave 1", "enter 2"}},   {1, 3, {"leave 1", "enter 3"}},   {1, 4, {"leave 1", "enter 4"}},
        {1, 5, {"leave 1", "enter 5"}},   {1, 6, {"leave 1", "enter 6"}},   {1, 8, {"leave 1", "enter 8"}},
        {1, 7, {"leave 1"}},              {2, 1, {"leave 2", "enter 1"}},   {2, 7, {"leave 2", "enter 7"}},
        {8, 1, {"leave 8", "enter 1"}},   {7, 2, {"leave 7", "enter 2"}},   {7, 11, {"leave 7", "enter 11"}},
        {7, 3, {"leave 7", "enter 3"}},   {3, 1, {"leave 3", "enter 1"}},   {3, 11, {"leave 3", "enter 11"}},
        {3, 7, {"leave 3", "enter 7"}},   {4, 1, {"leave 4", "enter 1"}},   {4, 15, {"leave 4", "enter 15"}},
        {15, 4, {"leave 15", "enter 4"}}, {6, 1, {"leave 6", "enter 1"}},   {5, 1, {"leave 5", "enter 1"}},
        {11, 3, {"leave 11", "enter 3"}}, {11, 7, {"leave 11", "enter 7"}}, {4, 6, {}},
        {2, 3, {}},
    };
    auto screen = MakeScreen();
    for (const PairCase &c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        // Setting both ids together puts the machine at rest on the starting page without a
        // transition, so nothing is logged and the request below is the only one pending.
        screen->CurrentPage = screen->RequestedPage = c.from;
        log.clear();
        screen->Request(c.to);
        bool sawClosing = false;
        int n = 0;
        // The limit of 200 turns a stuck transition into a failed check instead of an endless
        // loop. The wait ends when the page has changed, which is earlier than the bar coming to
        // rest, so the bar must be found opening right after it.
        for (; n < 200 && screen->TransitionPending(); ++n) {
            screen->TickA();
            if (screen->Bar()->Motion() == MenuBottomBar::CLOSING) sawClosing = true;
        }
        EXPECT_TRUE(sawClosing);
        EXPECT_EQ(screen->CurrentPage, c.to);
        EXPECT_EQ(screen->Bar()->Motion(), MenuBottomBar::OPENING);
        std::vector<std::string> expected;
        for (const std::string &s : c.steps) expected.push_back(s + " (bar closed)");
        EXPECT_EQ(log, expected);
        const BarFrames frames = TransitionBarFrames(c.from, c.to);
        // A negative frame means the table names none for that button, so there is nothing to
        // compare. For 2 to 7 only the Next button is checked, for 7 to 3 only the Exit button.
        if (frames.exitFrame >= 0) {
            EXPECT_EQ(screen->Bar()->ExitButton()->frame, frames.exitFrame);
        }
        if (frames.nextFrame >= 0) {
            EXPECT_EQ(screen->Bar()->NextButton()->frame, frames.nextFrame);
        }
        // The next case needs an open bar, otherwise it could not see the bar closing.
        EXPECT_GT(TickUntilSettled(*screen), 0);
        EXPECT_TRUE(screen->Bar()->IsOpen());
    }
}

// The sample layout's steps: the Next button (128 wide) slides out in 8 ticks of 16, the bar
// (40 high) drops in 5 of 8, the pause runs 16 ticks and the closing ends on the next; the
// opening pauses 8 ticks, raises the bar in 5 and slides the Next button in over 8.
TEST_F(PageMachineTest, BarClosesAndOpensInItsTickCountsAndInputIsRefusedMeanwhile) {
    auto screen = MakeScreen();
    RecordingPage &main = *pages[PAGE_MAIN];
    // Settling may already have ticked the main menu, so its tick count starts again here. The key
    // count needs no reset, since no key has been sent yet.
    main.ticks = 0;
    screen->Request(PAGE_CREDITS);
    int leaveTick = -1, openTick = -1;
    for (int n = 1; n <= 200; ++n) {
        const size_t before = log.size();
        screen->TickA();
        // The first line logged during this tick decides. Comparing from position 0 makes it a
        // prefix test, so the enter line that follows in the same log does not count.
        if (log.size() > before && log[before].rfind("leave", 0) == 0) leaveTick = n;
        // The reopening half: the page has changed and nothing is pending any more, but the moving
        // bar alone must still refuse keys and taps.
        if (leaveTick > 0 && n > leaveTick && screen->BarMoving()) {
            EXPECT_EQ(screen->OnKey(engine::KEY_DOWN, engine::KEY_ID_LEFT, 0), 0) << n;
            EXPECT_EQ(screen->OnStylus(engine::STYLUS_DOWN, 10, 630), 0) << n;
        }
        // The closing half, from the second tick on. A key that got through could replace the
        // request, so the requested page is checked after each one.
        if (leaveTick < 0 && n > 1) {
            EXPECT_EQ(screen->OnKey(engine::KEY_DOWN, engine::KEY_ID_DOWN, 0), 0) << n;
            EXPECT_EQ(screen->RequestedPage, PAGE_CREDITS);
        }
        if (leaveTick > 0 && !screen->BarMoving()) {
            openTick = n;
            break;
        }
    }
    // 31 ticks: one before the Next button starts to move, 8 for the button, 5 for the bar, 16 of
    // pause and the one that ends the closing. The reopening then takes 21, so input is accepted
    // again after tick 52. A change to the layout's steps or sizes changes these sums.
    EXPECT_EQ(leaveTick, 1 + 8 + 5 + 16 + 1);
    EXPECT_EQ(openTick - leaveTick, 8 + 5 + 8);
    EXPECT_EQ(main.ticks, 0) << "no page ticks while a transition is pending";
    EXPECT_EQ(main.keys, 0) << "refused keys reach no page";
    EXPECT_EQ(screen->CurrentPage, PAGE_CREDITS);
    EXPECT_EQ(screen->OnKey(engine::KEY_DOWN, engine::KEY_ID_LEFT, 0), 1);
    EXPECT_EQ(screen->RequestedPage, PAGE_MAIN) << "the back key on the credits";
}

// A request equal to the page means the key asks for no change, as with Left on page 1; the screen
// still has to report the key as handled.
struct KeyCase {
    int page, keyId, request;
};

TEST_F(PageMachineTest, ConfirmAndBackKeysRequestTheirPages) {
    const std::vector<KeyCase> cases = {
        {1, engine::KEY_ID_RIGHT, 2},   {1, engine::KEY_ID_ACTION, 2}, {1, engine::KEY_ID_APP4, 2},
        {1, engine::KEY_ID_APP1, 100},  {1, engine::KEY_ID_LEFT, 1},   {2, engine::KEY_ID_RIGHT, 7},
        {2, engine::KEY_ID_APP1, 1},    {3, engine::KEY_ID_LEFT, 1},   {4, engine::KEY_ID_LEFT, 1},
        {4, engine::KEY_ID_APP4, 15},   {15, engine::KEY_ID_APP1, 4},  {6, engine::KEY_ID_APP1, 1},
        {6, engine::KEY_ID_RIGHT, 6},   {11, engine::KEY_ID_LEFT, 3},  {11, engine::KEY_ID_ACTION, 7},
        {7, engine::KEY_ID_LEFT, 2},    {5, engine::KEY_ID_LEFT, 5},
    };
    auto screen = MakeScreen();
    for (const KeyCase &c : cases) {
        SCOPED_TRACE(std::to_string(c.page) + " key " + std::to_string(c.keyId));
        // The previous case left a request behind. Without this reset a transition would be
        // pending and the next key would be refused. No tick runs in this loop, so no request is
        // ever carried out.
        screen->CurrentPage = screen->RequestedPage = c.page;
        // Where page 7 leads back to depends on the game mode, as the button cases below show, so
        // the mode is fixed for the key cases.
        screen->GameMode = GAME_MODE_CAMPAIGN;
        EXPECT_EQ(screen->OnKey(engine::KEY_DOWN, c.keyId, 0), 1);
        EXPECT_EQ(screen->RequestedPage, c.request);
    }
}

TEST_F(PageMachineTest, ExitAndNextButtonsRequestTheirPages) {
    auto screen = MakeScreen();
    // The references stay good for the whole loop because the screen is never left. The positions
    // are those of the open bar, so a tap 2 pixels inside the corner hits the button.
    const engine::SpriteAnimation &exit = *screen->Bar()->ExitButton(), &next = *screen->Bar()->NextButton();
    struct Case {
        int page, mode;
        bool exitButton;
        int request;
    };
    // Exit on page 7 returns to where each mode came from: mode 1 to page 2, mode 2 to page 11,
    // mode 3 to page 3. Mode 0 has no way back and the request stays at 7.
    const std::vector<Case> cases = {
        {1, 1, true, 100}, {1, 1, false, 2},  {6, 1, true, 1},  {2, 1, true, 1},  {2, 1, false, 7}, {7, 1, true, 2},
        {7, 2, true, 11},  {7, 3, true, 3},   {7, 0, true, 7},  {7, 1, false, 9}, {11, 2, true, 3}, {11, 2, false, 7},
        {4, 1, false, 15}, {15, 1, true, 4},  {5, 1, true, 1},  {6, 1, false, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.page) + (c.exitButton ? " exit" : " next"));
        screen->CurrentPage = screen->RequestedPage = c.page;
        screen->GameMode = c.mode;
        const engine::SpriteAnimation &b = c.exitButton ? exit : next;
        EXPECT_EQ(screen->OnStylus(engine::STYLUS_DOWN, b.x + 2, b.y + 2), 1);
        EXPECT_EQ(screen->RequestedPage, c.request);
    }
}

TEST(MenuTables, BarFramesTakeTheFirstMatchingRow) {
    struct Case {
        int from, to, exitFrame, nextFrame;
    };
    const std::vector<Case> cases = {
        {2, 1, 0, 0},   {1, 4, 1, 4},  {4, 15, 1, 5},  {1, 8, 1, 6},   {1, 6, 1, 3},   {1, 5, 1, 3},   {1, 2, 1, 1},
        {7, 2, 1, 1},   {7, 11, 1, 1}, {2, 7, -1, 2},  {11, 7, -1, 2}, {3, 11, -1, 1}, {11, 3, -1, 0}, {7, 3, 1, -1},
        {15, 4, 1, 4},  {3, 7, 1, -1}, {1, 100, 1, -1},
    };
    for (const Case &c : cases) {
        const BarFrames f = TransitionBarFrames(c.from, c.to);
        EXPECT_EQ(f.exitFrame, c.exitFrame) << c.from << " -> " << c.to;
        EXPECT_EQ(f.nextFrame, c.nextFrame) << c.from << " -> " << c.to;
    }
}

// From either side a bar ends on its target or less than one step above it, and stays.
TEST(MenuTables, SelectionBarSlidesToRestWithinAStep) {
    struct Case {
        int y, target, step, rest;
    };
    // With a step of 8, 100 climbs to 148 and stops, since 156 would pass the target of 150.
    // Coming down from 150 to 100 it goes through 102 to 94, the first value not beyond the
    // target. A step of 0 or -9999 still has to arrive, and exactly on the target.
    const std::vector<Case> cases = {
        {100, 140, 8, 140}, {140, 100, 8, 100}, {100, 150, 8, 148}, {150, 100, 8, 94},
        {100, 144, 8, 140}, {144, 100, 8, 96}, {100, 100, 8, 100}, {100, 140, 0, 140}, {100, 140, -9999, 140},
    };
    for (const Case &c : cases) {
        int y = c.y;
        for (int i = 0; i < 100; ++i) y = SlideTowards(y, c.target, c.step);
        EXPECT_EQ(y, c.rest) << c.y << " -> " << c.target << " by " << c.step;
        EXPECT_LE(y, c.target);
        // Together with the line above this allows only the last step before the target: for 150
        // and 8 the values 143 to 150. With a step below 1 the window shrinks to the target
        // itself.
        EXPECT_GT(y, c.target - std::max(c.step, 1));
        EXPECT_EQ(SlideTowards(y, c.target, c.step), y) << "no flicker";
    }
}

class GeneralLayoutTest : public menu_data::MenuDataTest {};

TEST_F(GeneralLayoutTest, StepsOfZeroOrLessTakeWorkingValues) {
    struct Case {
        const char *text;
        MenuGeneralLayout expected;
    };
    // Zero, negative and absent steps all give 16, 8, 8 and 16. The area height has no such
    // fallback and comes out as -9999 when absent. In the last case the value 5 stands under
    // another section and must not be picked up.
    const std::vector<Case> cases = {
        {"[GENERAL]\ngeneral_area_sy = 280\ngeneral_uibar_dx = 12\ngeneral_uibar_dy = 4\ngeneral_effect_dx = 2\n"
         "general_effect_dy = 20\n",
         {280, 12, 4, 2, 20}},
        {"[GENERAL]\ngeneral_area_sy = 280\ngeneral_uibar_dx = 0\ngeneral_uibar_dy = -3\ngeneral_effect_dx = 0\n"
         "general_effect_dy = -1\n",
         {280, 16, 8, 8, 16}},
        {"[OTHER]\ngeneral_uibar_dx = 5\n", {-9999, 16, 8, 8, 16}},
    };
    for (const Case &c : cases) {
        folder.Write("layout.ini", c.text);
        // Each case writes the same file name again; a new manager carries nothing over from the
        // case before.
        engine::SetEngineFileManager(std::make_unique<engine::FileManager>());
        engine::IniReader reader;
        reader.Load("layout.ini");
        const MenuGeneralLayout g = ReadGeneralLayout(reader);
        EXPECT_EQ(g.areaHeight, c.expected.areaHeight) << c.text;
        EXPECT_EQ(g.barSlideX, c.expected.barSlideX) << c.text;
        EXPECT_EQ(g.barSlideY, c.expected.barSlideY) << c.text;
        EXPECT_EQ(g.wipeShiftX, c.expected.wipeShiftX) << c.text;
        EXPECT_EQ(g.wipeBandHeight, c.expected.wipeBandHeight) << c.text;
    }
}

}  // namespace

namespace {

// A battle screen that only remembers how it was entered.
class RecordingBattle : public GameScreen {
public:
    explicit RecordingBattle(engine::DisplaySurface *display) : GameScreen(display, BATTLE_SCREEN_NAME) {}
    void Enter(int arg) override { entered.push_back(arg); }
    std::vector<int> entered;
};

// Puts the menu screen under a real GameApp, since a launch reaches past the page machine: it
// changes the mission's weapons and the pilot's record and switches screens.
class LaunchTest : public PageMachineTest {
protected:
    void SetUp() override {
        PageMachineTest::SetUp();
        // The launch presents a frame.
        platform_ = std::make_unique<platform::Platform>(std::make_unique<platform::VirtualClock>(),
                                                         platform::CreateHeadlessVideo());
        platform::SetCurrent(platform_.get());
        engine::DisplayOpen(&display, engine::DISPLAY_UPRIGHT, 480, 640);
        app.LoadSettings();
        // Must follow LoadSettings, which could overwrite it, and precede the switch to the menu:
        // on a first run the menu opens on the controls page and not on the main menu.
        app.FirstRun = 0;
        auto screen = std::make_unique<MenuScreen>(&display, [this](MenuScreen &s, int id) -> std::unique_ptr<MenuPage> {
            if (id == PAGE_TITLE) return nullptr;
            auto page = std::make_unique<RecordingPage>(s, id, log);
            pages[id] = page.get();
            return page;
        });
        menu = screen.get();
        menu->TitleSeen = 1;
        app.MenuScreen = menu;
        // The application takes over the screen here; the fixture keeps a plain pointer for
        // ticking and checking.
        app.AddScreen(screen.release());
        app.SwitchTo(MENU_SCREEN_NAME, 0);
        ASSERT_GT(TickUntilSettled(*menu), 0);
        app.Mission = std::make_unique<world::Mission>();
        auto add = [this](int kind, const char *name, int capacity, int ammunition) {
            auto *w = new world::WeaponRecord();
            w->kind = kind;
            w->name = name;
            w->capacity = capacity;
            w->ammunition = w->maxAmmunition = ammunition;
            app.Mission->Weapons().Add(w);
        };
        // The starting ammunition differs from the capacity in every record, so a launch that left
        // one untouched would show: 1 has to become 6, 9 has to become 0 and 0 has to become 3.
        add(world::WEAPON_MISSILE, "Viper", 6, 1);
        add(world::WEAPON_LASER, "Pulse", 0, 9);
        add(world::WEAPON_MISSILE, "Hornet", 3, 0);
        PilotRecord *pilot = app.ActivePilot();
        pilot->Replays = 4;
        pilot->MissionTime = 77;
        for (int32_t &c : pilot->MissionCounts) c = 5;
        menu->GameMode = GAME_MODE_REPLAY;
        // Stands the machine on the hangar directly, without a transition, and the cleared log
        // then holds only what the launch does.
        menu->CurrentPage = menu->RequestedPage = PAGE_HANGAR;
        log.clear();
    }
    void TearDown() override {
        // The application goes first, while the display and the platform its screens use still
        // exist; the base class, set up first, is torn down last.
        app.Shutdown();
        engine::SetCurrentScreen(nullptr);
        engine::DisplayClose(&display);
        platform::SetCurrent(nullptr);
        PageMachineTest::TearDown();
    }

    // Ticks until the hangar's Next has run its course: the switch or the way back.
    void LaunchFromTheHangar() {
        const engine::SpriteAnimation &next = *menu->Bar()->NextButton();
        ASSERT_EQ(menu->OnStylus(engine::STYLUS_DOWN, next.x + 2, next.y + 2), 1);
        ASSERT_EQ(menu->RequestedPage, PAGE_LAUNCH);
        // The current screen is checked before each tick because a successful launch leaves the
        // menu, which then has no bar and must not be ticked. Without a battle screen the loop
        // ends when the transition is no longer pending.
        for (int n = 0; n < 100 && app.Current() == menu && menu->TransitionPending(); ++n) menu->TickA();
    }

    std::unique_ptr<platform::Platform> platform_;
    GameApp app;
    MenuScreen *menu = nullptr;
};

TEST_F(LaunchTest, FillsMissilesFromCapacityResetsThePilotsCountersAndSwitchesToBattle) {
    auto *battle = new RecordingBattle(&display);
    app.AddScreen(battle);
    LaunchFromTheHangar();
    EXPECT_EQ(app.Current(), battle);
    // One entry exactly, with the game mode as its argument.
    EXPECT_EQ(battle->entered, std::vector<int>{GAME_MODE_REPLAY});
    EXPECT_EQ(log, std::vector<std::string>{"leave 7 (bar closed)"});
    const world::WeaponList &weapons = app.Mission->Weapons();
    EXPECT_EQ(weapons[0]->ammunition, 6);
    EXPECT_EQ(weapons[0]->maxAmmunition, 6);
    EXPECT_EQ(weapons[1]->ammunition, 0);
    EXPECT_EQ(weapons[1]->maxAmmunition, 0);
    EXPECT_EQ(weapons[2]->ammunition, 3);
    const PilotRecord *pilot = app.ActivePilot();
    EXPECT_EQ(pilot->Replays, 0);
    EXPECT_EQ(pilot->MissionTime, 0);
    for (int32_t c : pilot->MissionCounts) EXPECT_EQ(c, 0);
    EXPECT_EQ(menu->Stack(), nullptr) << "the menu screen left";
    EXPECT_EQ(menu->Bar(), nullptr);
}

// A launch that finds no battle screen must not strand the player on a page with a closed bar: the
// hangar is left, entered again, and the bar reopens.
TEST_F(LaunchTest, WithoutABattleScreenTheHangarComesBack) {
    LaunchFromTheHangar();
    EXPECT_EQ(app.Current(), menu);
    EXPECT_EQ(log, (std::vector<std::string>{"leave 7 (bar closed)", "enter 7 (bar closed)"}));
    EXPECT_EQ(menu->CurrentPage, PAGE_HANGAR);
    EXPECT_FALSE(menu->TransitionPending());
    EXPECT_EQ(menu->Bar()->Motion(), MenuBottomBar::OPENING);
}

}  // namespace
