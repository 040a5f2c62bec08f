// The title, main menu and credits pages over the sample data set: the splash schedules of
// the first and later starts and of quitting, the main menu's selection by keys and taps, and
// the credits fading in on every entry.

#include <gtest/gtest.h>

#include "engine/blit/blitflags.h"
#include "engine/layers/layerstack.h"
#include "engine/sprite/spriteanim.h"
#include "engine/sprite/spritelayer.h"
#include "frontend/menu/pages/creditspage.h"
#include "frontend/menu/pages/mainmenupage.h"
#include "frontend/menu/pages/titlepage.h"
#include "menudatafixture.h"

using namespace frontend;

namespace {

// Enters menu screens over the sample data and checks the pages at exact ticks. A screen from
// EnterScreen is a local of the test body, so it is destroyed before TearDown takes away the
// caches and the file manager.
class MenuPagesTest : public menu_data::MenuDataTest {
protected:
    std::unique_ptr<MenuScreen> EnterScreen() {
        auto screen = std::make_unique<MenuScreen>(&display);
        // An argument of 0 goes through the title page; Enter(1), the return from a battle, goes
        // straight to the main menu.
        screen->Enter(0);
        return screen;
    }
    // Being in the stack is separate from existing: the quit test finds the title layer out of the
    // stack but not deleted.
    static bool InStack(MenuScreen &screen, const engine::Layer *layer) {
        return screen.Stack()->Layers().Contains(layer);
    }
};

TEST_F(MenuPagesTest, FirstStartShowsBothSplashesForTheirTicksThenTheMainMenu) {
    auto screen = EnterScreen();
    // The page object outlives its layer, so this reference still works after the change to the
    // main menu, when TitleLayer returns null.
    TitlePage &title = *screen->Title();
    ASSERT_EQ(title.SplashCount(), 2);
    EXPECT_EQ(title.SplashName(0), u"title/loading1.spr");
    EXPECT_EQ(title.SplashName(1), u"gfx/load/load2.spr");
    // Enter sets this before a tick has run, and a later Enter(0) then shows no splashes.
    EXPECT_EQ(screen->TitleSeen, 1);
    EXPECT_TRUE(InStack(*screen, title.TitleLayer()));

    screen->TickA();
    ASSERT_NE(title.SplashSprite(), nullptr);
    EXPECT_EQ(title.SplashSprite()->level, 0);
    EXPECT_EQ(title.SplashSprite()->x, 240) << "anchored at the centre";
    EXPECT_EQ(title.SplashSprite()->y, 320);
    EXPECT_EQ(title.SplashSprite()->flags & engine::GRAB_CENTER, engine::GRAB_CENTER);
    // The loop variable is the number of the tick being run, counted from the entry. During the
    // fade-in the level is that number minus one: 0 on tick 1, 32 on tick 33.
    for (int n = 2; n <= 33; ++n) screen->TickA();
    EXPECT_EQ(title.SplashSprite()->level, 32) << "faded in over 32 ticks";
    EXPECT_EQ(title.VersionSprite(), nullptr);
    for (int n = 34; n <= 101; ++n) screen->TickA();
    // The second splash loads on tick 101, with the version text; the first fades out.
    ASSERT_NE(title.PreviousSplash(), nullptr);
    ASSERT_NE(title.VersionSprite(), nullptr);
    EXPECT_EQ(title.VersionSprite()->level, 32);
    EXPECT_EQ(title.VersionSprite()->x, 20);
    EXPECT_EQ(title.VersionSprite()->y, 610);
    // The cross-fade runs from tick 101 to tick 133, after which the first splash's sprite is
    // gone, so a pointer from PreviousSplash must not be kept across these ticks.
    for (int n = 102; n <= 133; ++n) screen->TickA();
    EXPECT_EQ(title.PreviousSplash(), nullptr) << "the cross-fade is over";
    for (int n = 134; n <= 299; ++n) screen->TickA();
    EXPECT_EQ(screen->CurrentPage, PAGE_TITLE);
    EXPECT_LE(title.SplashSprite()->level, 1) << "faded out over the last 33 ticks";
    screen->TickA();
    EXPECT_EQ(screen->CurrentPage, PAGE_MAIN) << "after 300 ticks";
    EXPECT_EQ(title.TitleLayer(), nullptr);
    ASSERT_NE(screen->Bar(), nullptr);
    // The main page arrives with the bar still moving, which is why tests that press keys first
    // wait with TickUntilSettled.
    EXPECT_EQ(screen->Bar()->Motion(), MenuBottomBar::OPENING);
    EXPECT_TRUE(InStack(*screen, screen->MainMenu()->Layer()));
}

TEST_F(MenuPagesTest, LaterStartSkipsTheSplashesAndEndOfBattleSkipsTheTitle) {
    auto screen = EnterScreen();
    for (int n = 0; n < 300; ++n) screen->TickA();
    ASSERT_EQ(screen->CurrentPage, PAGE_MAIN);
    screen->GameMode = GAME_MODE_SURVIVAL;
    screen->Leave();
    screen->Enter(0);
    EXPECT_EQ(screen->CurrentPage, PAGE_TITLE);
    // The title page is entered even without splashes but lasts a single tick. GameMode then picks
    // the next page, here survival leading to PAGE_FREE_GAME.
    EXPECT_EQ(screen->Title()->SplashCount(), 0);
    screen->TickA();
    EXPECT_EQ(screen->CurrentPage, PAGE_FREE_GAME) << "back to the game mode's page on the first tick";

    screen->Leave();
    // Takes effect without a tick, and also puts GameMode, still survival from above, back to
    // campaign.
    screen->Enter(1);
    EXPECT_EQ(screen->CurrentPage, PAGE_MAIN) << "no title pass";
    EXPECT_EQ(screen->GameMode, GAME_MODE_CAMPAIGN);
}

TEST_F(MenuPagesTest, QuitShowsTheExitSplashThenOneEmptyFrame) {
    auto screen = EnterScreen();
    for (int n = 0; n < 300; ++n) screen->TickA();
    ASSERT_GT(TickUntilSettled(*screen), 0);
    ASSERT_EQ(screen->OnKey(engine::KEY_DOWN, engine::KEY_ID_APP1, 0), 1);
    EXPECT_EQ(screen->RequestedPage, PAGE_QUIT);
    int n = 0;
    // The request is carried out through a transition, so the title page comes some ticks later;
    // 200 bounds the wait.
    while (screen->CurrentPage != PAGE_TITLE && n < 200) {
        screen->TickA();
        ++n;
    }
    TitlePage &title = *screen->Title();
    // Quitting reuses PAGE_TITLE, so the mode and not the page number tells it from a start.
    ASSERT_EQ(title.Mode(), TitlePage::MODE_QUIT);
    ASSERT_EQ(title.SplashCount(), 1);
    EXPECT_EQ(title.SplashName(0), u"title/exit.spr");
    EXPECT_FALSE(InStack(*screen, screen->MainMenu()->Layer())) << "the main menu left";
    // The other layers stay in the stack and are switched off through bit 0 of visible, which
    // leaves the exit splash to be drawn alone.
    for (const auto &pair : screen->Stack()->Layers()) {
        if (pair.object == title.TitleLayer()) continue;
        EXPECT_FALSE(pair.object->visible & 1) << "every other layer hidden";
    }
    // These 99 ticks and the one below make the 100. On the last one the title layer is taken out
    // of the stack while the others stay hidden, hence the empty frame.
    for (int t = 1; t < 100; ++t) screen->TickA();
    EXPECT_TRUE(InStack(*screen, title.TitleLayer()));
    screen->TickA();
    EXPECT_FALSE(InStack(*screen, title.TitleLayer())) << "the empty frame after 100 ticks";
    ASSERT_NE(title.TitleLayer(), nullptr);
    // The next tick saves and closes the program (the game runner's test goes on from here).
}

// Starts each test on a settled main menu, with the screen owned by the fixture instead of the
// test body.
class MainMenuTest : public MenuPagesTest {
protected:
    void SetUp() override {
        MenuPagesTest::SetUp();
        screen = std::make_unique<MenuScreen>(&display);
        // Has to be set before Enter; otherwise the 300 ticks of splashes would run first.
        screen->TitleSeen = 1;
        screen->Enter(0);
        ASSERT_GT(TickUntilSettled(*screen), 0);
        main = screen->MainMenu();
    }
    void TearDown() override {
        // As a member the screen would outlive TearDown, so it is destroyed before the base class
        // takes away the caches it works with. The pointer in main is dead from here on.
        screen.reset();
        MenuPagesTest::TearDown();
    }
    std::unique_ptr<MenuScreen> screen;
    MainMenuPage *main = nullptr;
};

TEST_F(MainMenuTest, EntriesTypeOutOneAfterAnother) {
    const char16_t *names[] = {u"Campaign", u"Free Game", u"Profile", u"Settings", u"Help", u"Credits"};
    // The starts run 0, -5, -10 down to -25, so an entry begins five ticks after the one above it.
    // The rows go from 170 to 390 in steps of 44.
    for (int i = 0; i < MainMenuPage::ENTRY_COUNT; ++i) {
        EXPECT_EQ(main->Entry(i).Text(), names[i]);
        EXPECT_EQ(main->Entry(i).Start(), -5 * i);
        EXPECT_EQ(main->Entry(i).Y(), 170 + 44 * i);
    }
    // Entered again: each starts over from its own delay.
    screen->Request(PAGE_CREDITS);
    ASSERT_GT(TickUntilSettled(*screen), 0);
    screen->Request(PAGE_MAIN);
    // Stops on the very tick that changes the page. TickUntilSettled would run on through the
    // bar's opening, and the counters would have left their starting values.
    for (int n = 0; n < 200 && screen->CurrentPage != PAGE_MAIN; ++n) screen->TickA();
    EXPECT_EQ(main->Entry(0).Count(), 0);
    EXPECT_EQ(main->Entry(5).Count(), -25);
}

TEST_F(MainMenuTest, DownAndUpMoveTheSelectionWithWrapAndTheBarFollows) {
    EXPECT_EQ(main->Selection(), 0);
    const int campaignY = main->Entry(0).Y() - 3;
    EXPECT_EQ(main->SelectionBar()->y, campaignY);
    // Two presses with no tick between them: Selection and TargetY change at once, while the bar's
    // y waits for TickA.
    screen->OnKey(engine::KEY_DOWN, engine::KEY_ID_DOWN, 0);
    screen->OnKey(engine::KEY_DOWN, engine::KEY_ID_DOWN, 0);
    EXPECT_EQ(main->Selection(), 2) << "Profile";
    const int profileY = main->Entry(2).Y() - 3;
    EXPECT_EQ(main->TargetY(), profileY);
    screen->TickA();
    EXPECT_EQ(main->SelectionBar()->y, campaignY + 8) << "slides by menu_sel_dy";
    EXPECT_EQ(main->Arrow()->y, main->SelectionBar()->y);
    // The way from 167 to 255 is 88 rows, or 11 ticks of 8. One has run, and 20 more also show
    // that the bar stops at its target.
    for (int n = 0; n < 20; ++n) screen->TickA();
    EXPECT_EQ(main->SelectionBar()->y, profileY);
    // The description of the selected entry is the one without the INVISIBLE flag.
    for (int i = 0; i < MainMenuPage::ENTRY_COUNT; ++i)
        EXPECT_EQ((main->Description(i)->flags & engine::INVISIBLE) == 0, i == 2) << i;

    // The selection goes from 2 to 1, 0 and then 5. No tick follows, so the y of 387 shows that a
    // wrap places the bar directly instead of sliding it over the list.
    screen->OnKey(engine::KEY_DOWN, engine::KEY_ID_UP, 0);
    screen->OnKey(engine::KEY_DOWN, engine::KEY_ID_UP, 0);
    screen->OnKey(engine::KEY_DOWN, engine::KEY_ID_UP, 0);
    EXPECT_EQ(main->Selection(), 5) << "wrapped to Credits";
    EXPECT_EQ(main->SelectionBar()->y, main->Entry(5).Y() - 3) << "the bar jumps on a wrap";
    screen->OnKey(engine::KEY_DOWN, engine::KEY_ID_DOWN, 0);
    EXPECT_EQ(main->Selection(), 0);
    EXPECT_EQ(main->SelectionBar()->y, campaignY);
    screen->OnKey(engine::KEY_DOWN, engine::KEY_ID_ACTION, 0);
    EXPECT_EQ(screen->RequestedPage, PAGE_HQ);
}

TEST_F(MainMenuTest, ATapOnARowSelectsAndChoosesItsEntry) {
    struct Case {
        int entry, page;
    };
    const std::vector<Case> cases = {{0, PAGE_HQ},       {1, PAGE_FREE_GAME}, {2, PAGE_PILOTS},
                                     {3, PAGE_SETTINGS}, {4, PAGE_HELP},      {5, PAGE_CREDITS}};
    for (const Case &c : cases) {
        // Put back by hand so that each tap is judged alone. No tick runs in this loop, so the
        // requests are not carried out and the main menu stays.
        screen->RequestedPage = PAGE_MAIN;
        const engine::SpriteAnimation *row = main->Entry(c.entry).Sprite();
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(screen->OnStylus(engine::STYLUS_DOWN, 470, row->y + row->h / 2), 1) << "any x on the row";
        EXPECT_EQ(main->Selection(), c.entry);
        EXPECT_EQ(screen->RequestedPage, c.page);
        EXPECT_EQ(main->SelectionBar()->y, main->Entry(c.entry).Y() - 3);
    }
    screen->RequestedPage = PAGE_MAIN;
    // Row 20 is above the first entry at 170. The event still returns 1, so the return value does
    // not tell whether an entry was hit.
    EXPECT_EQ(screen->OnStylus(engine::STYLUS_DOWN, 240, 20), 1);
    EXPECT_EQ(screen->RequestedPage, PAGE_MAIN) << "a tap off the rows chooses nothing";
}

TEST_F(MainMenuTest, CreditsFadeInOnEveryEntry) {
    // The page object is fetched once and serves both visits. Its layer is deleted on leaving, so
    // the sprites have to be asked for again after each entry.
    auto *credits = dynamic_cast<CreditsPage *>(screen->Page(PAGE_CREDITS));
    ASSERT_NE(credits, nullptr);
    // The second visit shows that the fade starts from level 0 again and does not keep the 32 it
    // ended with.
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        while (main->Selection() != 5) screen->OnKey(engine::KEY_DOWN, engine::KEY_ID_DOWN, 0);
        screen->OnKey(engine::KEY_DOWN, engine::KEY_ID_RIGHT, 0);
        ASSERT_EQ(screen->RequestedPage, PAGE_CREDITS);
        // Leaves the loop on the tick that enters the page, while the level is still 0; waiting
        // for the bar to rest would use up part of the fade.
        for (int n = 0; n < 200 && screen->CurrentPage != PAGE_CREDITS; ++n) screen->TickA();
        ASSERT_NE(credits->CreditsSprite(), nullptr);
        EXPECT_EQ(credits->CreditsSprite()->level, 0);
        ASSERT_NE(credits->VersionSprite(), nullptr);
        EXPECT_EQ(credits->VersionSprite()->x, 5);
        // The level rises by one a tick: 31 ticks reach 31, and the next one 32.
        for (int n = 0; n < 31; ++n) screen->TickA();
        EXPECT_EQ(credits->CreditsSprite()->level, 31);
        screen->TickA();
        EXPECT_EQ(credits->CreditsSprite()->level, 32);
        EXPECT_EQ(credits->VersionSprite()->level, 32);
        screen->OnKey(engine::KEY_DOWN, engine::KEY_ID_LEFT, 0);
        ASSERT_GT(TickUntilSettled(*screen), 0);
        EXPECT_EQ(screen->CurrentPage, PAGE_MAIN);
        EXPECT_EQ(credits->Layer(), nullptr) << "deleted on leaving";
    }
}

}  // namespace
