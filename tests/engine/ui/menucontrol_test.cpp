/*
 * Checks how menu controls place themselves, answer events and show their state, by building small
 * pages from markup text and reading the results back. The layout test calls Layout on a bare
 * control; the others go through Make, which parses a page, loads its sprites and draws it once,
 * so sizes and positions exist before they are compared. Events go straight to a control or
 * through the MenuDef, and show their effect in the return code, the target written to the out
 * string and the MenuDef's variables. A changed variable reaches the sprite frames at the next
 * Draw, so the tests draw again before they look at a frame.
 */
#include "engine/ui/menucontrol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/menubitmap.h"
#include "engine/ui/menubutton.h"
#include "engine/ui/menucheck.h"
#include "engine/ui/menudef.h"
#include "engine/ui/menuselect.h"
#include "engine/ui/menuslider.h"
#include "engine/ui/menutext.h"
#include "engine/sprite/spritelayer.h"
#include "engine/core/textutil.h"
#include "support/menufixture.h"

using namespace engine;

namespace {

// The least a MenuControl needs to be created. It draws nothing and handles nothing, so a test can
// set w and h by hand and see the arithmetic of Layout alone.
class Box final : public MenuControl {
public:
    Box() : MenuControl(MENU_KIND_EMPTY) {}
    void Draw(SpriteLayer &, int &) override {}
    int HandleEvent(int, intptr_t, std::u16string *) override { return MENU_NOT_HANDLED; }
};

class MenuControlTest : public menu_fixture::MenuFolderTest {
protected:
    void SetUp() override {
        MenuFolderTest::SetUp();
        // The expected coordinates rest on this size of 480 wide and 640 high, as in 375 = 480 -
        // 100 - 5 for a right-aligned box.
        layer.SetSize(480, 640);
    }
    void TearDown() override {
        // The MenuDef was built with a pointer to the layer, so it goes first, while the layer and
        // its sprites still exist. The base fixture is taken down last because both were set up on
        // top of it.
        def.reset();
        layer.DeleteAll();
        MenuFolderTest::TearDown();
    }
    // Builds a page in the order the checks depend on: the sprites are loaded before the draw, and
    // the draw fills in x, y, w and h. The page is reached through def, so the reference must not
    // be used after another Make or after TearDown.
    MenuPage &Make(const std::string &text) {
        def = std::make_unique<MenuDef>(&layer);
        def->ParseText(text);
        def->LoadSprites();
        def->Draw();
        return *def->CurrentPage();
    }
    // The frame of the first sprite in the layer of that size.
    int FrameOfSprite(int w, int h) const {
        for (int i = 0; i < layer.Sprites().Count(); ++i) {
            const SpriteAnimation *s = layer.Sprites()[i].object;
            if (s->w == w && s->h == h) return s->frame;
        }
        // No expected frame is negative, so a picture missing from the layer fails the comparison
        // instead of passing as frame 0.
        return -1;
    }

    SpriteLayer layer;
    std::unique_ptr<MenuDef> def;
};

}  // namespace

TEST_F(MenuControlTest, LayoutPlacesByAlignmentAndPosition) {
    // -1 in X or Y means not given. Without X the box keeps 5 pixels from the side; with X = 50
    // the alignment says which part of the box sits there: left gives 50, centre 50 - 100 / 2 = 0,
    // right 50 - 100 = -50. A lower negative counts from the far edge and ignores the alignment: X
    // = -20 gives 480 - 20 = 460 even for a right-aligned box.
    struct Case {
        int align, X, Y, noHeight;
        int x, y, runningAfter;
    } cases[] = {
        {MENU_ALIGN_RIGHT, -1, -1, 0, 375, 101, 122},
        {MENU_ALIGN_LEFT, -1, -1, 0, 5, 101, 122},
        {MENU_ALIGN_JUSTIFIED, -1, -1, 0, 5, 101, 122},
        {MENU_ALIGN_CENTRE, -1, -1, 0, 5 + (370 >> 1), 101, 122},
        {MENU_ALIGN_LEFT, 50, -1, 0, 50, 101, 122},
        {MENU_ALIGN_CENTRE, 50, -1, 0, 0, 101, 122},
        {MENU_ALIGN_RIGHT, 50, -1, 0, -50, 101, 122},
        {MENU_ALIGN_RIGHT, -20, -1, 0, 460, 101, 122},
        {MENU_ALIGN_LEFT, -1, -40, 0, 5, 600, 122},   // from the bottom edge; the column still grows
        {MENU_ALIGN_LEFT, -1, 30, 0, 5, 30, 122},
        {MENU_ALIGN_LEFT, -1, -1, 1, 5, 101, 100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.align << " " << c.X << " " << c.Y);
        Box box;
        box.align = c.align;
        box.X = c.X;
        box.Y = c.Y;
        box.noHeight = c.noHeight;
        box.w = 100;
        box.h = 20;
        // Layout takes the running row by reference and moves it on, so each case starts again
        // from 100. The box lies one pixel below, at 101, and the row ends at 100 + 1 + 20 + 1 =
        // 122. With noHeight the box is still placed at 101 but the row stays at 100.
        int running = 100;
        box.Layout(layer, running);
        EXPECT_EQ(box.x, c.x);
        EXPECT_EQ(box.y, c.y);
        EXPECT_EQ(running, c.runningAfter);
    }
}

TEST_F(MenuControlTest, TextsWrapAtTheirWidth) {
    // ten words of six glyphs: 10 x 18 + 9 spaces of 3 = 207 pixels
    const std::string words = "aaaaaa bbbbbb cccccc dddddd eeeeee ffffff gggggg hhhhhh iiiiii jjjjjj";
    MenuPage &page = Make("<PAGE>\n<TEXT TITLE=\"" + words + "\" ALIGN=CENTER X=100>\n<TEXT TITLE=\"" + words +
                          "\" ALIGN=CENTER>\n<TEXT TITLE=\"" + words + "\" WIDTH=150>\n");
    const MenuControl &narrow = *page.controls[0], &wide = *page.controls[1], &fixed = *page.controls[2];
    // At 200 pixels nine words fit (9 x 18 + 8 x 3 = 186), while the tenth would make 207, so it
    // moves to a second line.
    EXPECT_EQ(narrow.h, 2 * menu_fixture::TEST_FONT_HEIGHT);  // 2 x min(100, 380) = 200 wide
    EXPECT_EQ(narrow.x, 100 - narrow.w / 2);
    EXPECT_EQ(wide.h, menu_fixture::TEST_FONT_HEIGHT);          // half the layer: 480 wide
    // A centred text without X is given the middle of the layer, 480 / 2, and keeps it in its own
    // X field.
    EXPECT_EQ(wide.X, 240);
    // At 150 pixels seven words take 7 x 18 + 6 x 3 = 144, and the other three go to the second
    // line.
    EXPECT_EQ(fixed.h, 2 * menu_fixture::TEST_FONT_HEIGHT);
    EXPECT_EQ(page.controls[0]->HandleEvent(MENU_CAN_FOCUS, 0, nullptr), MENU_NOT_HANDLED);
    // a new text is shown at the next draw
    page.controls[2]->SetText(u"ab");
    def->Draw();
    // The reference names the same control as page.controls[2], so it sees the width measured by
    // the new draw: two glyphs plus the 2 spare columns of a rendered text.
    EXPECT_EQ(fixed.w, 2 * menu_fixture::TEST_GLYPH_WIDTH + 2);
}

TEST_F(MenuControlTest, ButtonsAndEmptyAreasAnswerWithTheirTarget) {
    MenuPage &page = Make("<PAGE>\n<BUTTON TITLE=Go PAGE=*GO>\n<EMPTY PAGE=*AREA WIDTH=40 HEIGHT=30 X=10>\n"
                          "<EMPTY WIDTH=40 HEIGHT=30 X=10>\n<TEXT TITLE=a>\n");
    MenuControl &button = *page.controls[0], &area = *page.controls[1], &blank = *page.controls[2];
    EXPECT_EQ(button.w, 2 * menu_fixture::TEST_GLYPH_WIDTH + 2);
    std::u16string out;
    EXPECT_EQ(button.HandleEvent(MENU_KEY, MENU_KEY_ACTION, &out), MENU_GO);
    EXPECT_EQ(WideToNarrow(out), "*GO");
    // Left does not activate a button, so the out string is left out of the checks here.
    EXPECT_EQ(button.HandleEvent(MENU_KEY, MENU_KEY_LEFT, &out), MENU_NOT_HANDLED);
    EXPECT_EQ(button.HandleEvent(MENU_CAN_FOCUS, 0, nullptr), MENU_HANDLED);
    EXPECT_EQ(button.HandleEvent(MENU_LOST_FOCUS, 0, nullptr), MENU_NOT_HANDLED);
    // the empty area: exactly its size at the running row, no margins
    const int afterButton = 1 + button.h + 1;
    EXPECT_EQ(area.x, 10);
    EXPECT_EQ(area.y, afterButton);
    EXPECT_EQ(area.w, 40);
    EXPECT_EQ(blank.y, afterButton + 30);
    // The two areas move the row by 30 each, and the extra 1 is the text's own top margin.
    EXPECT_EQ(page.controls[3]->y, afterButton + 60 + 1);
    EXPECT_EQ(area.HandleEvent(MENU_TAP, 0, &out), MENU_GO);
    EXPECT_EQ(WideToNarrow(out), "*AREA");
    // A target is what makes an empty area focusable. Even so it answers taps and not the action
    // key, unlike the button above; the blank area without a target refuses both focus and taps.
    EXPECT_EQ(area.HandleEvent(MENU_CAN_FOCUS, 0, nullptr), MENU_HANDLED);
    EXPECT_EQ(area.HandleEvent(MENU_KEY, MENU_KEY_ACTION, &out), MENU_NOT_HANDLED);
    EXPECT_EQ(blank.HandleEvent(MENU_CAN_FOCUS, 0, nullptr), MENU_NOT_HANDLED);
    EXPECT_EQ(blank.HandleEvent(MENU_TAP, 0, &out), MENU_NOT_HANDLED);
}

TEST_F(MenuControlTest, CheckBoxesCycleTheirStates) {
    MenuPage &page = Make("<PAGE>\n<CHECK TITLE=Mode VAR=mode STATENUM=3 IMG=\"ui\\states.spr\">\n"
                          "<CHECK TITLE=On VAR=on PAGE=*ON>\n<CHECK VAR=bare FOCUS=\"ui\\focus.spr\">\n");
    auto &mode = static_cast<MenuCheck &>(*page.controls[0]);
    std::vector<int> values, frames;
    // Right and action alternate to show that both step forward. With three states the value goes
    // 0, 1, 2 and wraps to 0, so four presses give 1, 2, 0, 1.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(mode.HandleEvent(MENU_KEY, i % 2 ? MENU_KEY_ACTION : MENU_KEY_RIGHT, nullptr), MENU_HANDLED);
        values.push_back(def->GetVariable(u"mode"));
        // The frame is read from the layer, which shows the new state after a draw.
        def->Draw();
        frames.push_back(FrameOfSprite(8, 8));
    }
    EXPECT_EQ(values, (std::vector<int>{1, 2, 0, 1}));
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 0, 1}));
    EXPECT_EQ(mode.HandleEvent(MENU_KEY, MENU_KEY_UP, nullptr), MENU_NOT_HANDLED);
    EXPECT_EQ(mode.HandleEvent(MENU_LOST_FOCUS, 0, nullptr), MENU_NOT_HANDLED);

    // an on/off box with a target answers with it; a box without a title is its picture
    std::u16string out;
    auto &on = static_cast<MenuCheck &>(*page.controls[1]);
    EXPECT_EQ(on.HandleEvent(MENU_TAP, 0, &out), MENU_GO);
    EXPECT_EQ(WideToNarrow(out), "*ON");
    EXPECT_EQ(def->GetVariable(u"on"), 1);
    EXPECT_EQ(on.CheckFrame(), 1);
    // With two states a step left is the same as a step right: it turns 1 back to 0, and the
    // target is still answered.
    EXPECT_EQ(on.HandleEvent(MENU_KEY, MENU_KEY_LEFT, &out), MENU_GO);
    EXPECT_EQ(def->GetVariable(u"on"), 0);
    // the title is centred against the picture: 8 high against 6
    EXPECT_EQ(on.h, 8);
    // The picture is 8 wide, then come 2 pixels of gap, two glyphs of 3 and the text's 2 spare
    // columns: 18 in all.
    EXPECT_EQ(on.w, 8 + 2 + 2 * menu_fixture::TEST_GLYPH_WIDTH + 2);
    const MenuControl &bare = *page.controls[2];
    EXPECT_EQ(bare.w, 8);
    // The focus starts on the first box, and two steps down pass the second to reach the third,
    // the one with a focus picture.
    def->FocusFirst();
    def->HandleInput(MENU_KEY, MENU_KEY_DOWN, nullptr);
    def->HandleInput(MENU_KEY, MENU_KEY_DOWN, nullptr);
    ASSERT_EQ(bare.focused, 1);
    def->Draw();
    EXPECT_EQ(FrameOfSprite(4, 4), 0);  // the focus mark over the focused box
}

TEST_F(MenuControlTest, RadioLinesAndSelections) {
    MenuPage &page = Make(
        "<PAGE>\n<SELECTLINE TITLE=One VAR=pick VALUE=1>\n<SELECTLINE TITLE=Two VAR=pick VALUE=2>\n"
        "<SELECTION TITLE=Ship VAR=ship>\n<OPTION TITLE=aa VALUE=10>\n<OPTION TITLE=bbbb VALUE=20>\n"
        "<OPTION TITLE=c VALUE=30>\n<SELECTION TITLE=Empty VAR=none>\n");
    auto &two = static_cast<MenuSelectLine &>(*page.controls[1]);
    EXPECT_EQ(two.HandleEvent(MENU_KEY, MENU_KEY_ACTION, nullptr), MENU_HANDLED);
    EXPECT_EQ(def->GetVariable(u"pick"), 2);
    EXPECT_EQ(two.HandleEvent(MENU_KEY, MENU_KEY_RIGHT, nullptr), MENU_NOT_HANDLED);
    def->Draw();
    // Both lines show a picture of this size, and the lookup returns the first in the layer, which
    // is line One's. Frame 0 therefore means that picking Two left One unmarked.
    EXPECT_EQ(FrameOfSprite(8, 8), 0);  // line One is not picked
    EXPECT_EQ(page.controls[0]->HandleEvent(MENU_TAP, 0, nullptr), MENU_HANDLED);
    def->Draw();
    EXPECT_EQ(FrameOfSprite(8, 8), 1);

    // Every case starts from option 0 of three. A tap steps back like the left key and wraps to
    // option 2, while right goes on to option 1. The values are 10, 20 and 30, so index 2 must
    // store 10 x (2 + 1) = 30.
    auto &ship = static_cast<MenuSelection &>(*page.controls[2]);
    struct Case {
        int event, key;
        int index;
    } cases[] = {{MENU_TAP, 0, 2}, {MENU_KEY, MENU_KEY_RIGHT, 1}, {MENU_KEY, MENU_KEY_LEFT, 2}};
    for (const Case &c : cases) {
        ship.current = 0;
        EXPECT_EQ(ship.HandleEvent(c.event, c.key, nullptr), MENU_HANDLED);
        EXPECT_EQ(ship.current, c.index);
        EXPECT_EQ(def->GetVariable(u"ship"), 10 * (c.index + 1));
    }
    EXPECT_EQ(ship.HandleEvent(MENU_KEY, MENU_KEY_DOWN, nullptr), MENU_NOT_HANDLED);
    // drawing follows the variable; the box spans the title and the option
    *def->GetVariableSlot(u"ship") = 20;
    def->Draw();
    EXPECT_EQ(ship.current, 1);
    EXPECT_EQ(ship.x, 5);
    // The title "Ship" takes 4 x 3 + 2 = 14, the gap 10 and the option "bbbb" another 14, which
    // makes 38.
    EXPECT_EQ(ship.w, 4 * 3 + 2 + 10 + 4 * 3 + 2);
    EXPECT_EQ(ship.h, menu_fixture::TEST_FONT_HEIGHT);
    *def->GetVariableSlot(u"ship") = 99;  // no option of that value: unchanged
    def->Draw();
    EXPECT_EQ(ship.current, 1);
    // A selection without options has nothing to choose, so it takes neither focus nor taps.
    EXPECT_EQ(page.controls[3]->HandleEvent(MENU_CAN_FOCUS, 0, nullptr), MENU_NOT_HANDLED);
    EXPECT_EQ(page.controls[3]->HandleEvent(MENU_TAP, 0, nullptr), MENU_NOT_HANDLED);
}

TEST_F(MenuControlTest, BitmapsShowTheirPhaseFocusOrDisabledFrame) {
    MenuPage &page = Make("<PAGE>\n<BITMAP SPR=\"gfx\\pic3.spr\" PHASE=phase>\n<BITMAP SPR=\"gfx\\pic3.spr\" PAGE=*PIC>\n"
                          "<RULER>\n");
    auto &phased = static_cast<MenuBitmap &>(*page.controls[0]);
    auto &button = static_cast<MenuBitmap &>(*page.controls[1]);
    EXPECT_EQ(phased.w, 20);
    EXPECT_EQ(phased.h, 10);
    EXPECT_EQ(page.controls[2]->w, 200);
    // Picks out the two bitmaps by their width of 20, in layer order, so the 200-pixel ruler does
    // not get into the list.
    auto frames = [&] {
        std::vector<int> out;
        for (int i = 0; i < layer.Sprites().Count(); ++i)
            if (layer.Sprites()[i].object->w == 20) out.push_back(layer.Sprites()[i].object->frame);
        return out;
    };
    EXPECT_EQ(frames(), (std::vector<int>{0, 0}));
    def->Page(0)->SetVariable(def->GetVariableSlot(u"phase"), 1);
    def->FocusFirst();
    ASSERT_EQ(button.focused, 1);  // the phased bitmap has no target
    def->Draw();
    // Both show frame 1 for different reasons: the first because its phase variable is 1, the
    // second because it has the focus.
    EXPECT_EQ(frames(), (std::vector<int>{1, 1}));
    phased.enabled = 0;
    def->Draw();
    // Disabled wins over the phase: the variable is still 1, but the picture moves to frame 2.
    EXPECT_EQ(frames(), (std::vector<int>{2, 1}));

    std::u16string out;
    // The focus question also writes the target to the out string, before anything is activated.
    EXPECT_EQ(button.HandleEvent(MENU_CAN_FOCUS, 0, &out), MENU_HANDLED);
    EXPECT_EQ(WideToNarrow(out), "*PIC");
    EXPECT_EQ(button.HandleEvent(MENU_KEY, MENU_KEY_ACTION, &out), MENU_GO);
    EXPECT_EQ(button.HandleEvent(MENU_KEY, MENU_KEY_DOWN, &out), MENU_NOT_HANDLED);
    // The event carries the address of the changed variable, and the bitmap handles it when that
    // is its own phase slot. An address of 0 does not match and is not handled.
    EXPECT_EQ(phased.HandleEvent(MENU_VARIABLE_CHANGED, reinterpret_cast<intptr_t>(def->GetVariableSlot(u"phase")),
                                 nullptr),
              MENU_HANDLED);
    EXPECT_EQ(phased.HandleEvent(MENU_VARIABLE_CHANGED, 0, nullptr), MENU_NOT_HANDLED);
    EXPECT_EQ(phased.HandleEvent(MENU_CAN_FOCUS, 0, nullptr), MENU_NOT_HANDLED);
}

TEST_F(MenuControlTest, SlidersStepAndFollowTaps) {
    MenuPage &page = Make("<PAGE>\n<SLIDER SPR=\"ui\\slider.spr\" VAR=volume PAGE=*VOL X=20>\n"
                          "<SLIDER SPR=\"ui\\flat.spr\" VAR=flat PAGE=*FLAT>\n<SLIDER SPR=\"ui\\slider.spr\" VAR=mute>\n");
    auto &volume = static_cast<MenuSlider &>(*page.controls[0]);
    EXPECT_EQ(volume.Positions(), 5);
    EXPECT_EQ(volume.x, 20);
    EXPECT_EQ(volume.w, 100);
    std::u16string out;
    // The tap is 70 - 20 = 50 pixels into a slider 100 wide, which selects the middle one of five
    // positions, value 2.
    EXPECT_EQ(volume.HandleEvent(MENU_TAP, MenuPoint(70, volume.y + 2), &out), MENU_GO);
    EXPECT_EQ(WideToNarrow(out), "*VOL");
    EXPECT_EQ(def->GetVariable(u"volume"), 2);
    // The steps go on from the tapped value 2 and build on one another. Right and action both add
    // one, left takes one away, and the value stops at 4 and at 0 instead of wrapping.
    struct Step {
        int key;
        int value;
    } steps[] = {{MENU_KEY_RIGHT, 3}, {MENU_KEY_ACTION, 4}, {MENU_KEY_RIGHT, 4}, {MENU_KEY_LEFT, 3},
                 {MENU_KEY_LEFT, 2},  {MENU_KEY_LEFT, 1},   {MENU_KEY_LEFT, 0},  {MENU_KEY_LEFT, 0}};
    for (const Step &s : steps) {
        EXPECT_EQ(volume.HandleEvent(MENU_KEY, s.key, &out), MENU_GO);  // also when nothing changed
        EXPECT_EQ(def->GetVariable(u"volume"), s.value);
    }
    EXPECT_EQ(volume.HandleEvent(MENU_KEY, MENU_KEY_UP, &out), MENU_NOT_HANDLED);
    // Called directly, the two methods move the same variable: two steps up from 0 give 2, and the
    // third step down has no effect because the value is already 0.
    volume.Increment();
    volume.Increment();
    EXPECT_EQ(def->GetVariable(u"volume"), 2);
    volume.Decrement();
    volume.Decrement();
    volume.Decrement();
    EXPECT_EQ(def->GetVariable(u"volume"), 0);
    *def->GetVariableSlot(u"volume") = 3;
    def->Draw();
    // The slider named mute uses the same picture, but the volume slider's sprite comes first in
    // the layer, so frame 3 is the value just written to its slot.
    EXPECT_EQ(FrameOfSprite(100, 10), 3);

    // a picture without stripes has one position
    auto &flat = static_cast<MenuSlider &>(*page.controls[1]);
    EXPECT_EQ(flat.Positions(), 1);
    // Even a tap 90 pixels in can select nothing but value 0 here, yet the target is still
    // answered.
    EXPECT_EQ(flat.HandleEvent(MENU_TAP, MenuPoint(flat.x + 90, flat.y + 1), &out), MENU_GO);
    EXPECT_EQ(def->GetVariable(u"flat"), 0);
    EXPECT_EQ(flat.HandleEvent(MENU_KEY, MENU_KEY_RIGHT, &out), MENU_GO);
    EXPECT_EQ(def->GetVariable(u"flat"), 0);
    // a slider without a target answers nothing
    MenuControl &mute = *page.controls[2];
    EXPECT_EQ(mute.HandleEvent(MENU_CAN_FOCUS, 0, nullptr), MENU_NOT_HANDLED);
    EXPECT_EQ(mute.HandleEvent(MENU_KEY, MENU_KEY_RIGHT, &out), MENU_NOT_HANDLED);
    EXPECT_EQ(mute.HandleEvent(MENU_TAP, MenuPoint(mute.x + 50, mute.y + 1), &out), MENU_NOT_HANDLED);
    // Neither the key nor the tap changed the variable, so a slider without a target is for
    // display: it follows its variable but does not set it.
    EXPECT_EQ(def->GetVariable(u"mute"), 0);
}
