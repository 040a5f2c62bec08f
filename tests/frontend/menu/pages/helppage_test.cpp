// The help page over a fixture definition of three pages (a contents page, a picture page
// with a BACK button, a plain page with one), driven through the menu screen: the unroll,
// Exit and the back keys only from the first page, the BACK rule, taps on release, and
// leaving from a sub-page.

#include "frontend/menu/pages/helppage.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/input/keyid.h"
#include "engine/sprite/spritelayer.h"
#include "engine/ui/menucontrol.h"
#include "engine/ui/menudef.h"
#include "frontend/menu/pages/apppagesfixture.h"

using namespace frontend;

namespace {

// Loose files come before the archive: this definition replaces the game's help.
constexpr const char *FIXTURE_DEFINITION =
    "<PAGE NAME=Contents FONT=sp_age_bl_16 ALIGN=LEFT>\n"
    "<TEXT TITLE=\"Contents\" Y=130>\n"
    "<BUTTON TITLE=\"Pictures\" PAGE=Pictures OBJNAME=ToPictures>\n"
    "<BUTTON TITLE=\"Plain\" PAGE=Plain OBJNAME=ToPlain>\n"
    "<PAGE NAME=Pictures FONT=sp_age_bl_16 ALIGN=LEFT>\n"
    "<BITMAP IMG=\"ui\\tit_help.bmp\" X=0 Y=0>\n"
    "<RULER>\n"
    "<BUTTON TITLE=\"Plain\" PAGE=Plain OBJNAME=Across>\n"
    "<BITMAP SPR=\"ui\\help_back_btn.spr\" PAGE=Contents OBJNAME=BACK>\n"
    "<PAGE NAME=Plain FONT=sp_age_bl_16 ALIGN=LEFT>\n"
    "<TEXT TITLE=\"Plain\" Y=130>\n"
    "<BUTTON TITLE=\"Pictures\" PAGE=Pictures OBJNAME=Across>\n"
    "<BITMAP SPR=\"ui\\help_back_btn.spr\" PAGE=Contents OBJNAME=BACK>\n";

class HelpPageTest : public app_pages::AppPagesTest {
protected:
    void SetUp() override {
        folder.Write("ui/menu.def", FIXTURE_DEFINITION);
        AppPagesTest::SetUp();
        GoTo(PAGE_HELP);
        help = dynamic_cast<HelpPage *>(screen->Page(PAGE_HELP));
        ASSERT_NE(help, nullptr);
        ASSERT_NE(help->Menu(), nullptr);
    }
    std::string PageName() const {
        const std::u16string &n = help->Menu()->CurrentPage()->name;
        return std::string(n.begin(), n.end());
    }
    // The middle of the control named name on the current page, in screen coordinates.
    void TapControl(const char16_t *name) {
        const engine::MenuControl *c = help->Menu()->FindControl(name);
        ASSERT_NE(c, nullptr);
        Tap(help->HelpLayer()->X() + c->x + c->w / 2, help->HelpLayer()->Y() + c->y + c->h / 2);
    }
    int Height() const { return help->HelpLayer()->Height(); }

    HelpPage *help = nullptr;
};

TEST_F(HelpPageTest, TheLayerUnrollsTenPixelsATickToTheFullScreen) {
    ASSERT_EQ(screen->CurrentPage, PAGE_HELP);
    // GoTo ticked until the bar rested: the page has been unrolling since its entry.
    const int start = Height();
    EXPECT_EQ((start - HelpPage::STRIP_HEIGHT) % HelpPage::UNROLL_STEP, 0);
    TapControl(u"ToPlain");
    EXPECT_EQ(PageName(), "Plain");
    EXPECT_EQ(Height(), HelpPage::STRIP_HEIGHT) << "the new page unrolls from the strip";
    int ticks = 0;
    while (Height() < 640 && ticks < 100) {
        screen->TickA();
        ++ticks;
        if (ticks == 1) {
            EXPECT_EQ(Height(), 30);
        }
    }
    EXPECT_EQ(ticks, 62);
    Ticks(5);
    EXPECT_EQ(Height(), 640);
}

TEST_F(HelpPageTest, ExitAndTheBackKeysLeaveOnlyFromTheFirstPage) {
    // On a sub-page Exit does nothing.
    TapControl(u"ToPictures");
    ASSERT_EQ(PageName(), "Pictures");
    TapExit();
    EXPECT_EQ(screen->RequestedPage, PAGE_HELP);
    // The back key acts on its release, and here jumps to BACK's target.
    screen->OnKey(engine::KEY_DOWN, engine::KEY_ID_APP1, 193);
    EXPECT_EQ(PageName(), "Pictures");
    screen->OnKey(engine::KEY_UP, engine::KEY_ID_APP1, 193);
    EXPECT_EQ(PageName(), "Contents");
    EXPECT_EQ(Height(), HelpPage::STRIP_HEIGHT);
    EXPECT_EQ(screen->RequestedPage, PAGE_HELP);
    // On the first page both leave for the main menu.
    screen->OnKey(engine::KEY_DOWN, engine::KEY_ID_LEFT, 0);
    EXPECT_EQ(screen->RequestedPage, PAGE_HELP) << "not on the press";
    screen->OnKey(engine::KEY_UP, engine::KEY_ID_LEFT, 0);
    EXPECT_EQ(screen->RequestedPage, PAGE_MAIN);
    screen->RequestedPage = PAGE_HELP;
    TapExit();
    EXPECT_EQ(screen->RequestedPage, PAGE_MAIN);
}

TEST_F(HelpPageTest, OnAPlainPageTheBackKeyActsAsEnterOnTheFocus) {
    TapControl(u"ToPlain");
    ASSERT_EQ(PageName(), "Plain");
    // Two bitmaps or fewer: the key goes in as enter, so the focused button decides.
    ASSERT_NE(help->Menu()->CurrentPage()->Focused(), nullptr);
    EXPECT_EQ(help->Menu()->CurrentPage()->Focused()->objName, u"Across");
    Press(engine::KEY_ID_LEFT);
    EXPECT_EQ(PageName(), "Pictures");
    // Keys walk the focus; the right arrow is enter.
    Press(engine::KEY_ID_DOWN);
    EXPECT_EQ(help->Menu()->CurrentPage()->Focused()->objName, u"BACK");
    Press(engine::KEY_ID_RIGHT);
    EXPECT_EQ(PageName(), "Contents");
    EXPECT_EQ(Height(), HelpPage::STRIP_HEIGHT);
}

TEST_F(HelpPageTest, TheStylusFocusesOnTheWayAndTapsOnRelease) {
    const engine::MenuControl *plain = help->Menu()->FindControl(u"ToPlain");
    const int x = help->HelpLayer()->X() + plain->x + plain->w / 2, y = help->HelpLayer()->Y() + plain->y + plain->h / 2;
    screen->OnStylus(engine::STYLUS_DOWN, 5, 5);
    screen->OnStylus(engine::STYLUS_MOVE, x, y);
    EXPECT_EQ(help->Menu()->CurrentPage()->Focused(), plain) << "focus follows the stylus";
    EXPECT_EQ(PageName(), "Contents");
    screen->OnStylus(engine::STYLUS_UP, x, y);
    EXPECT_EQ(PageName(), "Plain");
    // A release away from every control changes nothing.
    screen->OnStylus(engine::STYLUS_DOWN, 470, 620);
    screen->OnStylus(engine::STYLUS_UP, 470, 620);
    EXPECT_EQ(PageName(), "Plain");
}

TEST_F(HelpPageTest, LeavingFromASubPageAndComingBackStartsOnTheFirstPage) {
    TapControl(u"ToPictures");
    ASSERT_EQ(PageName(), "Pictures");
    help->Leave();
    help->Leave();  // a second leave finds nothing left to free
    EXPECT_EQ(help->Menu(), nullptr);
    EXPECT_EQ(help->HelpLayer(), nullptr);
    EXPECT_TRUE(help->OnFirstPage());
    help->Enter(0);
    EXPECT_EQ(PageName(), "Contents");
    EXPECT_EQ(Height(), HelpPage::STRIP_HEIGHT);
    // And through the machine: out to the main menu and back in.
    Press(engine::KEY_ID_LEFT);
    ASSERT_GT(TickUntilSettled(*screen), 0);
    EXPECT_EQ(screen->CurrentPage, PAGE_MAIN);
    EXPECT_EQ(help->Menu(), nullptr);
    GoTo(PAGE_HELP);
    EXPECT_EQ(PageName(), "Contents");
}

}  // namespace
