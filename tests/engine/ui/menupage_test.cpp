/*
 * Checks how an entered menu page answers keys, taps and pointing, and how it lays out and draws
 * its controls. Make builds a definition from text, loads it and draws it once, because taps and
 * pointing need the positions that drawing works out. Input then goes through HandleInput of the
 * definition, and the tests read the result code, the output text, the page's focus and the
 * variables. Steps within a test build on the state the earlier ones left. Tests that change a
 * variable or a control directly draw again before they look at the sprites or positions.
 */
#include "engine/ui/menupage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/menudef.h"
#include "engine/sprite/spritelayer.h"
#include "engine/core/textutil.h"
#include "support/menufixture.h"

using namespace engine;

namespace {

// Here the fixture owns the definition and Make hands out a reference to its page. A second Make
// destroys the first definition, so page and control references taken before it must not be used
// afterwards.
class MenuPageTest : public menu_fixture::MenuFolderTest {
protected:
    void SetUp() override {
        MenuFolderTest::SetUp();
        layer.SetSize(480, 640);
    }
    void TearDown() override {
        // The definition goes before the sprites and the base class, so nothing still uses the
        // layer or the caches when those are cleared.
        def.reset();
        layer.DeleteAll();
        MenuFolderTest::TearDown();
    }
    MenuPage &Make(const std::string &text) {
        def = std::make_unique<MenuDef>(&layer);
        def->ParseText(text);
        def->LoadSprites();
        def->Draw();  // lays the controls out
        return *def->CurrentPage();
    }
    // The frames of the 8 x 8 check pictures in the layer, in drawing order.
    std::vector<int> CheckFrames() const {
        // Check pictures are recognised by their size alone, so another 8 x 8 picture on a page
        // would be counted too. In these tests frame 0 is an unset check and frame 1 a set one.
        std::vector<int> frames;
        for (int i = 0; i < layer.Sprites().Count(); ++i) {
            const SpriteAnimation *s = layer.Sprites()[i].object;
            if (s->w == 8 && s->h == 8) frames.push_back(s->frame);
        }
        return frames;
    }

    // Declared before the definition that points to it, so that it is also destroyed after it.
    SpriteLayer layer;
    std::unique_ptr<MenuDef> def;
};

// By walking, the focus can stop at 1, 2 and 6. The tests below use these indexes directly, so a
// new line here shifts their tables.
const char *const WALK_PAGE =
    "<PAGE NAME=P>\n"
    "<TEXT TITLE=Head>\n"                           // 0: texts never take the focus
    "<BUTTON TITLE=One PAGE=*ONE>\n"                // 1
    "<CHECK TITLE=Box VAR=box>\n"                   // 2
    "<BUTTON TITLE=Hot PAGE=*HOT HOTKEY=1>\n"       // 3: hot controls are skipped
    "<BITMAP IMG=\"gfx\\pic.bmp\">\n"               // 4: a bitmap without a target
    "<BUTTON TITLE=Off PAGE=*OFF KEYFOCUS=0>\n"     // 5
    "<BITMAP IMG=\"gfx\\pic.bmp\" PAGE=*PIC>\n"     // 6: a picture button
    "<BUTTON TITLE=Two PAGE=*TWO HOTKEY=2>\n";      // 7

}  // namespace

TEST_F(MenuPageTest, TheFocusWalksOverControlsThatMayTakeIt) {
    MenuPage &page = Make(WALK_PAGE);
    def->FocusFirst();
    EXPECT_EQ(page.focus, 1);
    EXPECT_EQ(page.controls[1]->focused, 1);
    // Each step starts where the one before it ended, so the rows cannot be reordered. The first
    // five rows walk 1, 2, 6, 1, 6, 2. The hot keys answer with the target of their own button
    // while the focus stays on 1.
    struct Step {
        int key;
        int result;
        int focus;
        const char *out;  // expected in out after the key; null: not checked
        int box;
    } steps[] = {
        {MENU_KEY_DOWN, MENU_REDRAW, 2, nullptr, 0},
        {MENU_KEY_DOWN, MENU_REDRAW, 6, nullptr, 0},
        {MENU_KEY_DOWN, MENU_REDRAW, 1, nullptr, 0},   // wraps past the hot control and the text
        {MENU_KEY_UP, MENU_REDRAW, 6, nullptr, 0},     // and back
        {MENU_KEY_LEFT, MENU_REDRAW, 2, nullptr, 0},   // left on a bitmap walks
        {MENU_KEY_LEFT, MENU_HANDLED, 2, nullptr, 1},  // left on a check box toggles it
        {MENU_KEY_RIGHT, MENU_HANDLED, 2, nullptr, 0},
        {MENU_KEY_DOWN, MENU_REDRAW, 6, nullptr, 0},
        {MENU_KEY_RIGHT, MENU_REDRAW, 1, nullptr, 0},  // right on a bitmap walks on
        {MENU_KEY_HOT1, MENU_GO, 1, "*HOT", 0},
        {MENU_KEY_HOT2, MENU_GO, 1, "*TWO", 0},
        {MENU_KEY_ACTION, MENU_GO, 1, "*ONE", 0},
        {4, MENU_NOT_HANDLED, 1, nullptr, 0},          // a key the button does not know
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(testing::Message() << "key " << s.key << " from " << page.focus);
        std::u16string out;
        EXPECT_EQ(def->HandleInput(MENU_KEY, s.key, &out), s.result);
        EXPECT_EQ(page.focus, s.focus);
        // A null entry leaves the output text unchecked; it does not mean that the text has to be
        // empty.
        if (s.out) {
            EXPECT_EQ(WideToNarrow(out), s.out);
        }
        EXPECT_EQ(def->GetVariable(u"box"), s.box);
        // The focus is kept twice, as an index in the page and as a mark in the control. A sum of
        // 1 together with the mark at the expected index shows that the old mark was cleared and
        // that the two agree.
        int marks = 0;
        for (const auto &c : page.controls) marks += c->focused;
        EXPECT_EQ(marks, 1);
        EXPECT_EQ(page.controls[static_cast<size_t>(s.focus)]->focused, 1);
    }
}

TEST_F(MenuPageTest, WalksWithOneOrNoFocusableControl) {
    MenuPage &one = Make("<PAGE>\n<TEXT TITLE=a>\n<BUTTON TITLE=b PAGE=x>\n<TEXT TITLE=c>\n");
    EXPECT_EQ(def->HandleInput(MENU_KEY, MENU_KEY_DOWN, nullptr), MENU_NOT_HANDLED);  // no focus yet
    def->FocusFirst();
    // With one control to stop at, the walk goes round the page and comes back to it. That still
    // counts as a move and asks for a redraw.
    EXPECT_EQ(def->HandleInput(MENU_KEY, MENU_KEY_DOWN, nullptr), MENU_REDRAW);
    EXPECT_EQ(one.focus, 1);
    EXPECT_EQ(one.controls[1]->focused, 1);

    MenuPage &none = Make("<PAGE>\n<TEXT TITLE=a>\n<TEXT TITLE=b>\n");
    def->FocusFirst();
    EXPECT_EQ(none.focus, 0);  // focus 0 without a mark
    EXPECT_EQ(none.controls[0]->focused, 0);
    EXPECT_EQ(def->HandleInput(MENU_KEY, MENU_KEY_DOWN, nullptr), MENU_NOT_HANDLED);  // to the text, which ignores it
}

TEST_F(MenuPageTest, TapsHitStrictlyInsideVisibleEnabledControls) {
    MenuPage &page = Make(WALK_PAGE);
    const MenuControl &one = *page.controls[1];
    // The sizes have to leave room inside the border: at a width of 2, x + 1 and x + w - 1 would
    // be the same point.
    ASSERT_GT(one.w, 2);
    ASSERT_GT(one.h, 2);
    // A hit needs x < tap < x + w, and the same for y. With x = 100 and w = 50, taps from 101 to
    // 149 hit, while 100 and 150 miss.
    struct Tap {
        int x, y;
        int result;
    } taps[] = {
        {one.x + 1, one.y + 1, MENU_GO},
        {one.x + one.w - 1, one.y + one.h - 1, MENU_GO},
        {one.x, one.y + 1, MENU_NOT_HANDLED},          // the border line does not hit
        {one.x + 1, one.y, MENU_NOT_HANDLED},
        {one.x + one.w, one.y + 1, MENU_NOT_HANDLED},
        {one.x + 1, one.y + one.h, MENU_NOT_HANDLED},
        {470, 630, MENU_NOT_HANDLED},
    };
    for (const Tap &t : taps) {
        SCOPED_TRACE(testing::Message() << t.x << "," << t.y);
        std::u16string out;
        // MenuPoint packs both coordinates into the single number that HandleInput takes.
        EXPECT_EQ(def->HandleInput(MENU_TAP, static_cast<int>(MenuPoint(t.x, t.y)), &out), t.result);
        if (t.result == MENU_GO) {
            EXPECT_EQ(WideToNarrow(out), "*ONE");
        }
    }
    const int inside = static_cast<int>(MenuPoint(one.x + 1, one.y + 1));
    // Being disabled and being hidden are tried one at a time, so each is shown to block the tap
    // by itself. Nothing is drawn in between, so the tapped point stays the same.
    page.controls[1]->enabled = 0;
    EXPECT_EQ(def->HandleInput(MENU_TAP, inside, nullptr), MENU_NOT_HANDLED);
    page.controls[1]->enabled = 1;
    page.controls[1]->visible = 0;
    EXPECT_EQ(def->HandleInput(MENU_TAP, inside, nullptr), MENU_NOT_HANDLED);
    page.controls[1]->visible = 1;

    // a tap on the check box toggles it; the picture button answers with its target
    const MenuControl &box = *page.controls[2];
    // The tap works without any focus having been set, and it changes the variable from 0 to 1.
    EXPECT_EQ(def->HandleInput(MENU_TAP, static_cast<int>(MenuPoint(box.x + 2, box.y + 2)), nullptr), MENU_HANDLED);
    EXPECT_EQ(def->GetVariable(u"box"), 1);
    const MenuControl &pic = *page.controls[6];
    std::u16string out;
    EXPECT_EQ(def->HandleInput(MENU_TAP, static_cast<int>(MenuPoint(pic.x + 2, pic.y + 2)), &out), MENU_GO);
    EXPECT_EQ(WideToNarrow(out), "*PIC");
}

TEST_F(MenuPageTest, PointingFocusesAndReleasingDrops) {
    MenuPage &page = Make(WALK_PAGE);
    const MenuControl &box = *page.controls[2], &head = *page.controls[0];
    const int onBox = static_cast<int>(MenuPoint(box.x + 2, box.y + 2));
    EXPECT_EQ(def->HandleInput(MENU_FOCUS_AT, onBox, nullptr), MENU_REDRAW);
    EXPECT_EQ(page.focus, 2);
    EXPECT_EQ(def->HandleInput(MENU_FOCUS_AT, onBox, nullptr), MENU_NOT_HANDLED);  // already focused
    // a point over a control that may not take the focus drops it
    EXPECT_EQ(def->HandleInput(MENU_FOCUS_AT, static_cast<int>(MenuPoint(head.x + 1, head.y + 1)), nullptr),
              MENU_REDRAW);
    EXPECT_EQ(page.focus, -1);
    EXPECT_EQ(box.focused, 0);
    // The result tells whether the focus changed, not whether something was hit. The focus is
    // already gone here, so an empty spot changes nothing, whereas the point on the heading above
    // still had a focus to drop.
    EXPECT_EQ(def->HandleInput(MENU_FOCUS_AT, static_cast<int>(MenuPoint(470, 630)), nullptr), MENU_NOT_HANDLED);
    // a hot control may be pointed at
    const MenuControl &hot = *page.controls[3];
    // Walking with the keys skips hot controls, but pointing does not.
    EXPECT_EQ(def->HandleInput(MENU_FOCUS_AT, static_cast<int>(MenuPoint(hot.x + 1, hot.y + 1)), nullptr), MENU_REDRAW);
    EXPECT_EQ(page.focus, 3);
    EXPECT_EQ(def->HandleInput(MENU_DROP_FOCUS, 0, nullptr), MENU_REDRAW);
    EXPECT_EQ(page.focus, -1);
    EXPECT_EQ(def->HandleInput(MENU_DROP_FOCUS, 0, nullptr), MENU_NOT_HANDLED);
    // An input kind that is not known is refused and changes nothing.
    EXPECT_EQ(def->HandleInput(77, 0, nullptr), MENU_NOT_HANDLED);
}

TEST_F(MenuPageTest, ChecksOnOneVariableActAsRadioButtons) {
    MenuPage &page = Make("<PAGE>\n<CHECK TITLE=Easy VAR=level VALUE=0>\n<CHECK TITLE=Hard VAR=level VALUE=1>\n"
                          "<CHECK TITLE=Plain VAR=other>\n");
    *def->GetVariableSlot(u"level") = 1;
    // The variable was written directly through its slot, so the sprites show the old state until
    // the page is drawn again. With level at 1, Easy (value 0) gets frame 0 and Hard (value 1)
    // frame 1.
    def->Draw();
    EXPECT_EQ(CheckFrames(), (std::vector<int>{0, 1, 0}));
    def->FocusFirst();
    // A check with a VALUE writes that value instead of toggling. Easy writes 0, and Hard loses
    // its mark because its own value no longer matches the shared variable.
    EXPECT_EQ(def->HandleInput(MENU_KEY, MENU_KEY_ACTION, nullptr), MENU_HANDLED);
    EXPECT_EQ(def->GetVariable(u"level"), 0);
    def->Draw();
    EXPECT_EQ(CheckFrames(), (std::vector<int>{1, 0, 0}));
    // selecting the one already chosen keeps it
    EXPECT_EQ(def->HandleInput(MENU_KEY, MENU_KEY_ACTION, nullptr), MENU_HANDLED);
    EXPECT_EQ(def->GetVariable(u"level"), 0);
    EXPECT_EQ(page.focus, 0);
}

TEST_F(MenuPageTest, ASelectionHandsItsPictureToTheNextControl) {
    MenuPage &page = Make(
        "<PAGE>\n<SELECTION TITLE=Ship VAR=ship>\n"
        "<OPTION TITLE=a VALUE=0 IMG=\"gfx\\pic.bmp\" NextBmp=1>\n<OPTION TITLE=b VALUE=1 IMG=\"gfx\\other.bmp\" NextBmp=1>\n"
        "<BITMAP IMG=\"gfx\\pic.bmp\">\n");
    def->FocusFirst();
    ASSERT_EQ(page.focus, 0);
    // Moves the choice from option a to b, which writes 1. As b has NextBmp, its picture name
    // replaces the text of the control after the selection.
    EXPECT_EQ(def->HandleInput(MENU_KEY, MENU_KEY_RIGHT, nullptr), MENU_HANDLED);
    EXPECT_EQ(def->GetVariable(u"ship"), 1);
    EXPECT_EQ(WideToNarrow(page.controls[1]->text), "gfx\\other.bmp");
    def->Draw();
    EXPECT_EQ(page.controls[1]->w, 30);  // the page was entered again and loaded the new picture
    // An entered page normally starts without focus; this renewed entry has to keep it, or the
    // next key would go nowhere.
    EXPECT_EQ(page.focus, 0);
    EXPECT_EQ(page.controls[0]->focused, 1);

    // the last control of a page has nobody to hand the picture to
    MenuPage &last = Make("<PAGE>\n<SELECTION TITLE=Ship VAR=ship>\n<OPTION TITLE=a VALUE=0 IMG=x NextBmp=1>\n"
                          "<OPTION TITLE=b VALUE=1 IMG=y NextBmp=1>\n");
    // The new definition starts without focus, so it has to be set again before the key.
    def->FocusFirst();
    EXPECT_EQ(def->HandleInput(MENU_KEY, MENU_KEY_RIGHT, nullptr), MENU_HANDLED);
    EXPECT_EQ(def->GetVariable(u"ship"), 1);
    EXPECT_EQ(last.controls.size(), 1u);
}

TEST_F(MenuPageTest, DrawingAddsTheBackgroundAndFollowsFixedRows) {
    MenuPage &page = Make("<PAGE IMG=\"gfx\\back.bmp\">\n<TEXT TITLE=a>\n<TEXT TITLE=b Y=200>\n<TEXT TITLE=c>\n");
    // One sprite for the background and at least one for each of the three texts.
    ASSERT_GE(layer.Sprites().Count(), 4);
    EXPECT_EQ(layer.Sprites()[0].z, 0u);
    EXPECT_EQ(layer.Sprites()[0].object->w, 480);
    // A control without Y sits one line below the start of its row, while a fixed one sits exactly
    // at its Y. With a font height of 10, the row after Y=200 starts at 200 + 1 + 10 + 1 = 212,
    // and c lands on 213.
    EXPECT_EQ(page.controls[0]->y, 1);
    EXPECT_EQ(page.controls[1]->y, 200);
    // the row after a fixed one continues below it
    EXPECT_EQ(page.controls[2]->y, 200 + 1 + menu_fixture::TEST_FONT_HEIGHT + 1 + 1);
    // A hidden control takes up no row and its fixed Y no longer counts, so c follows a directly,
    // at 13 for a font height of 10.
    page.controls[1]->visible = 0;
    def->Draw();
    EXPECT_EQ(page.controls[2]->y, 1 + menu_fixture::TEST_FONT_HEIGHT + 1 + 1);
    // The background, a and c remain. The second drawing replaces the sprites of the first; if it
    // added to them, the count would be higher.
    EXPECT_EQ(layer.Sprites().Count(), 3);
}
