/*
 * Feeds MenuDef with menu definitions, given as short strings or as files in a test folder, and
 * checks the pages, controls, variables and messages that come out. The text is parsed into pages,
 * LoadSprites enters the first page and takes its pictures, Draw puts sprites on the layer, and
 * HandleInput works on the current page. The fixture owns the layer the definitions draw on, so a
 * definition has to be gone before that layer is emptied and the caches close. Many checks address
 * controls by index, counting the tags that make a control, so a tag inserted into a definition
 * shifts the checks after it.
 */
#include "engine/ui/menudef.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/font.h"
#include "engine/ui/menubitmap.h"
#include "engine/ui/menubutton.h"
#include "engine/ui/menucheck.h"
#include "engine/ui/menuselect.h"
#include "engine/ui/menuslider.h"
#include "engine/ui/menutext.h"
#include "engine/sprite/spritelayer.h"
#include "engine/core/textutil.h"
#include "support/debuglines.h"
#include "support/menufixture.h"

using namespace engine;
using menu_fixture::FatalExit;

namespace {

// Tests hold the definition from Make in a local variable, which is destroyed at the end of the
// test body and so before TearDown empties the layer. A definition kept as a member would need an
// explicit reset first, as MenuPageTest does.
class MenuDefTest : public menu_fixture::MenuFolderTest {
protected:
    void SetUp() override {
        MenuFolderTest::SetUp();
        layer.SetSize(480, 640);
    }
    void TearDown() override {
        layer.DeleteAll();  // the sprites go back to the caches before those close
        MenuFolderTest::TearDown();
    }
    // A definition of text on the layer, its pictures loaded and its first page entered.
    std::unique_ptr<MenuDef> Make(const std::string &text) {
        auto def = std::make_unique<MenuDef>(&layer);
        // Parsing comes first because LoadSprites enters the first page the text gave. A missing
        // picture makes this throw FatalExit, and the unique_ptr then frees the definition on the
        // way out.
        def->ParseText(text);
        def->LoadSprites();
        return def;
    }
    // Checks neither the page nor the index: CurrentPage() is null for a definition without pages,
    // and an index past the end is undefined. Callers assert the count first or use a text that
    // surely makes the control. The reference lives as long as the definition.
    static MenuControl &ControlAt(MenuDef &def, int i) { return *def.CurrentPage()->controls[static_cast<size_t>(i)]; }
    static std::string Narrow(const std::u16string &s) { return WideToNarrow(s); }

    SpriteLayer layer;
};

}  // namespace

TEST_F(MenuDefTest, TagLinesAndTheirAttributes) {
    // Each line is parsed alone on a fresh page, so the count shows whether that line made a
    // control. A line that makes nothing has a null title.
    struct Case {
        const char *what;
        std::string line;
        int controls;           // on page "P" after the line
        const char *title;      // of the first control, when there is one
    } cases[] = {
        {"a button", "<BUTTON TITLE=Go PAGE=Next>", 1, "Go"},
        {"leading blanks", " \t <BUTTON TITLE=Go>", 1, "Go"},
        {"types and names ignore case", "<button title=Go>", 1, "Go"},
        {"quoted, spaces around '='", "<BUTTON TITLE = \"Go on\" >", 1, "Go on"},
        {"a quote runs to the line's end", "<BUTTON TITLE=\"Go on", 1, "Go on"},
        {"no '>' after attributes", "<BUTTON TITLE=Go", 1, "Go"},
        {"an attribute without a value", "<BUTTON FLAG TITLE=Go>", 1, "Go"},
        {"an unquoted value ends at '>'", "<BUTTON TITLE=Go>rest", 1, "Go"},
        {"\\n in a title", "<TEXT TITLE=\"a\\nb\">", 1, "a\nb"},
        {"the first attribute of a name counts", "<BUTTON TITLE=a TITLE=b>", 1, "a"},
        {"the line ends right after the type", "<BUTTON", 0, nullptr},
        {"a bare tag", "<BUTTON >", 1, ""},
        {"an unknown type", "<BUTTONS TITLE=Go>", 0, nullptr},
        {"a name running to the line's end", "<BUTTON TITLE=Go FLAG>", 0, nullptr},
        {"text before the tag", "x <BUTTON TITLE=Go>", 0, nullptr},
        {"keyfocus tags make nothing", "<KEYFOCUS>", 0, nullptr},
        {"an option without a selection", "<OPTION TITLE=a>", 0, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The page tag is needed because controls before the first page are dropped, and every
        // count would then be 0.
        auto def = Make("<PAGE NAME=P>\n" + c.line + "\n");
        ASSERT_EQ(def->PageCount(), 1);
        ASSERT_EQ(static_cast<int>(def->CurrentPage()->controls.size()), c.controls);
        // The guard keeps a null title out of the comparison, since comparing a std::string with a
        // null char pointer is undefined, and keeps ControlAt from indexing an empty list.
        if (c.controls) {
            EXPECT_EQ(Narrow(ControlAt(*def, 0).text), c.title);
        }
    }
}

TEST_F(MenuDefTest, LinesAreCutAtCrLfRunsAndLongLinesAreShortened) {
    // The text mixes CR LF, a lone CR, a lone LF and blank lines. Page A still gets exactly its
    // two texts, and page B counts although its line has no line end.
    auto def = Make("<PAGE NAME=A>\r\n\r\n<TEXT TITLE=x>\r<TEXT TITLE=y>\n\n\n<PAGE NAME=B>");
    ASSERT_EQ(def->PageCount(), 2);
    EXPECT_EQ(def->Page(0)->controls.size(), 2u);
    EXPECT_EQ(Narrow(def->Page(1)->name), "B");

    const std::string head = "<TEXT TITLE=\"";
    auto longer = Make("<PAGE>\n" + head + std::string(3000, 'a') + "\">\n");
    // A line keeps 2047 characters. The head takes 13 of them, so 2034 of the 3000 letters remain;
    // the closing quote is cut off as well, and the title then runs to the end of the shortened
    // line.
    EXPECT_EQ(ControlAt(*longer, 0).text.size(), 2047 - head.size());

    // bytes are widened sign-extended: 0xE9 is no 8-bit character of a font
    auto high = Make("<PAGE>\n<TEXT TITLE=\"\xE9\">\n");
    // As a signed byte 0xE9 is -23, and -23 in 16 bits is 0xFFE9. An unsigned widening would give
    // 0x00E9 and fail here.
    EXPECT_EQ(ControlAt(*high, 0).text, std::u16string(1, char16_t(0xFFE9)));
}

TEST_F(MenuDefTest, PagesGiveTheirControlsDefaults) {
    // Text a takes everything from its page, and b overrides the page in each attribute it names.
    // The later controls check the running z, the two spellings of justified, the hot keys and an
    // unknown alignment.
    auto def = Make(
        "<PAGE NAME=Main ALIGN=CENTER FONT=font2 WIDTH=300>\n"
        "<TEXT TITLE=a>\n"
        "<TEXT TITLE=b ALIGN=RIGHT WIDTH=20 FONT=font1 Z=10 X=7 Y=-30 HEIGHT=4 NOHEIGHT=1 OBJNAME=Label>\n"
        "<TEXT TITLE=c ALIGN=JUSTIFY>\n"
        "<BUTTON TITLE=d ALIGN=JUSTIFIED HOTKEY=3 KEYFOCUS=0>\n"
        "<BUTTON TITLE=e ALIGN=other>\n"
        "<PAGE>\n"
        "<TEXT TITLE=f>\n");
    const MenuPage &main = *def->Page(0);
    ASSERT_EQ(main.controls.size(), 5u);
    const MenuControl &a = *main.controls[0], &b = *main.controls[1];
    EXPECT_EQ(a.align, MENU_ALIGN_CENTRE);
    EXPECT_EQ(a.WIDTH, 300);
    // Height and position have no page default in this text; -1 marks them as not given. The
    // explicit Y=-30 of b shows that other negative numbers are kept as they are.
    EXPECT_EQ(a.HEIGHT, -1);
    EXPECT_EQ(a.X, -1);
    EXPECT_EQ(a.Y, -1);
    EXPECT_EQ(a.z, 1u);
    // Font names ignore case: the page says font2 and the lookup says FONT2, yet both give the
    // same pointer. The cast relies on this control coming from a TEXT tag.
    EXPECT_EQ(static_cast<const MenuText &>(a).font, def->GetFont(u"FONT2"));
    EXPECT_EQ(b.align, MENU_ALIGN_RIGHT);
    EXPECT_EQ(b.WIDTH, 20);
    EXPECT_EQ(b.HEIGHT, 4);
    EXPECT_EQ(b.X, 7);
    EXPECT_EQ(b.Y, -30);
    EXPECT_EQ(b.z, 10u);
    EXPECT_EQ(b.noHeight, 1);
    EXPECT_EQ(Narrow(b.objName), "Label");
    EXPECT_EQ(static_cast<const MenuText &>(b).font, def->GetFont(u"font1"));
    EXPECT_NE(def->GetFont(u"font1"), def->GetFont(u"font2"));
    EXPECT_EQ(main.controls[2]->z, 11u);  // the running z follows the last one
    EXPECT_EQ(main.controls[2]->align, MENU_ALIGN_JUSTIFIED);
    EXPECT_EQ(main.controls[3]->align, MENU_ALIGN_JUSTIFIED);
    EXPECT_EQ(main.controls[3]->focusable, 0);
    // HOTKEY=3 makes one button serve both hot keys, as if the values 1 and 2 were added. The page
    // keeps plain pointers to a control that its own list owns.
    EXPECT_EQ(main.hot1, main.controls[3].get());
    EXPECT_EQ(main.hot2, main.controls[3].get());
    // An unknown alignment word falls back to left and not to the page's CENTER, so it differs
    // from leaving the attribute out.
    EXPECT_EQ(main.controls[4]->align, MENU_ALIGN_LEFT);
    // a page without attributes: "unnamed", left, "font1", width -1; z starts at 1 again
    const MenuPage &second = *def->Page(1);
    EXPECT_EQ(Narrow(second.name), "unnamed");
    const MenuControl &f = *second.controls[0];
    EXPECT_EQ(f.align, MENU_ALIGN_LEFT);
    EXPECT_EQ(f.WIDTH, -1);
    EXPECT_EQ(f.z, 1u);
    EXPECT_EQ(static_cast<const MenuText &>(f).font, def->GetFont(u"font1"));
}

TEST_F(MenuDefTest, EveryTagMakesItsControl) {
    // Fourteen tags follow the page tag, but OPTION and CONST make no control of their own: the
    // two options join the selection before them and the constants become variables. That leaves
    // 11 controls with indexes 0 to 10.
    auto def = Make(
        "<PAGE NAME=All IMG=\"gfx\\back.bmp\">\n"
        "<EMPTY PAGE=Other WIDTH=40 HEIGHT=30 X=10>\n"
        "<BUTTON TITLE=Go PAGE=Other OBJNAME=Go>\n"
        "<CHECK TITLE=Sound VAR=Sound>\n"
        "<CHECK TITLE=Mode VAR=Mode STATENUM=3 IMG=\"ui\\states.spr\" FOCUS=\"ui\\focus.spr\" PAGE=*MODE VALUE=2>\n"
        "<RULER>\n"
        "<TEXT TITLE=Hello OBJNAME=Hi>\n"
        "<SELECTLINE TITLE=One VAR=Pick VALUE=1 IMG=\"ui\\ui_radio.spr\">\n"
        "<SELECTION TITLE=Ship VAR=Ship>\n"
        "<OPTION TITLE=Small VALUE=5>\n"
        "<OPTION TITLE=Large VALUE=7 IMG=\"gfx\\other.bmp\" NextBmp=1>\n"
        "<BITMAP IMG=\"gfx\\pic.bmp\" PAGE=Other OBJNAME=Pic>\n"
        "<BITMAP SPR=\"gfx\\pic3.spr\" PHASE=Phase>\n"
        "<CONST Level=3 Name=\"Rookie\" Bare >\n"
        "<SLIDER SPR=\"ui\\slider.spr\" VAR=Volume PAGE=All FOCUS=\"ui\\focus.spr\" OBJNAME=Vol>\n"
        "<PAGE NAME=Other>\n");
    const MenuPage &page = *def->CurrentPage();
    ASSERT_EQ(page.controls.size(), 11u);
    std::vector<int> kinds;
    for (const auto &c : page.controls) kinds.push_back(c->kind);
    // The kind does not name the class: RULER shares the bitmap kind, and SELECTLINE and SELECTION
    // share the select kind. The casts below therefore go by the order of the tags, and a wrong
    // index would cast to the wrong type.
    EXPECT_EQ(kinds, (std::vector<int>{MENU_KIND_EMPTY, MENU_KIND_BUTTON, MENU_KIND_CHECK, MENU_KIND_CHECK,
                                       MENU_KIND_BITMAP, MENU_KIND_TEXT, MENU_KIND_SELECT, MENU_KIND_SELECT,
                                       MENU_KIND_BITMAP, MENU_KIND_BITMAP, MENU_KIND_SLIDER}));
    // An EMPTY control has no target field checked here; its PAGE value ends up in the text.
    EXPECT_EQ(Narrow(page.controls[0]->text), "Other");
    EXPECT_EQ(Narrow(static_cast<const MenuButton &>(*page.controls[1]).target), "Other");
    const auto &sound = static_cast<const MenuCheck &>(*page.controls[2]);
    // This check names neither VALUE nor STATENUM, so both stay -1, and without IMG it takes the
    // standard check picture. The next one sets all three.
    EXPECT_EQ(sound.value, -1);
    EXPECT_EQ(sound.states, -1);
    EXPECT_EQ(Narrow(sound.image), "ui\\ui_check.spr");
    // The control holds the address of the variable's value, not its name. The same address for
    // VAR=Sound and the lookup "sound" proves that the two share one variable and that case does
    // not matter.
    EXPECT_EQ(sound.slot, def->GetVariableSlot(u"sound"));
    const auto &mode = static_cast<const MenuCheck &>(*page.controls[3]);
    EXPECT_EQ(mode.states, 3);
    EXPECT_EQ(mode.value, 2);
    EXPECT_EQ(Narrow(mode.target), "*MODE");
    EXPECT_NE(mode.focusMark, nullptr);
    // A RULER is a bitmap control with a fixed picture name, which is kept in the text like a
    // bitmap's IMG.
    EXPECT_EQ(Narrow(page.controls[4]->text), "ruler.zbm");
    const auto &line = static_cast<const MenuSelectLine &>(*page.controls[6]);
    EXPECT_EQ(line.value, 1);
    ASSERT_NE(line.picture, nullptr);
    const auto &ship = static_cast<const MenuSelection &>(*page.controls[7]);
    // The options arrive on lines of their own and keep their order, so index 1 is "Large" with
    // value 7.
    ASSERT_EQ(ship.options.size(), 2u);
    EXPECT_EQ(ship.options[1].value, 7);
    EXPECT_EQ(ship.options[1].nextBmp, 1);
    EXPECT_EQ(Narrow(ship.options[1].image), "gfx\\other.bmp");
    const auto &phased = static_cast<const MenuBitmap &>(*page.controls[9]);
    // A bitmap with PHASE is bound to a variable's slot, and one without it has a null pointer
    // there.
    EXPECT_EQ(phased.phase, def->GetVariableSlot(u"Phase"));
    EXPECT_EQ(static_cast<const MenuBitmap &>(*page.controls[8]).phase, nullptr);
    // Lookup goes by OBJNAME and ignores case; a name that no control carries gives null.
    EXPECT_EQ(def->FindControl(u"vol"), page.controls[10].get());
    EXPECT_EQ(def->FindControl(u"PIC"), page.controls[8].get());
    EXPECT_EQ(def->FindControl(u"nothing"), nullptr);

    // constants: integers, strings, and a bare name as 0
    ASSERT_NE(def->FindVariable(u"Level"), nullptr);
    EXPECT_FALSE(def->FindVariable(u"Level")->isString);
    EXPECT_EQ(def->GetVariable(u"level"), 3);
    ASSERT_NE(def->FindVariable(u"Name"), nullptr);
    EXPECT_TRUE(def->FindVariable(u"Name")->isString);
    EXPECT_EQ(Narrow(def->FindVariable(u"Name")->text), "Rookie");
    // GetVariable answers 0 both for a constant whose value is 0 and for a name that does not
    // exist. FindVariable tells the two apart, because it gives null for the missing one.
    EXPECT_EQ(def->GetVariable(u"Bare"), 0);
    EXPECT_EQ(def->GetVariable(u"missing"), 0);
    EXPECT_EQ(def->FindVariable(u"missing"), nullptr);
    EXPECT_EQ(def->GetVariableSlot(nullptr), nullptr);

    // entering the page took the background and every control's pictures
    EXPECT_NE(page.background, nullptr);
    EXPECT_NE(def->CheckSprite(), nullptr);
    EXPECT_NE(def->RadioSprite(), nullptr);
    // The pictures have to be loaded at this point. Drawing turns the page into sprites on the
    // layer, lowest z first, so index 0 is the background.
    def->Draw();
    EXPECT_GT(layer.Sprites().Count(), 10);
    EXPECT_EQ(layer.Sprites()[0].object->w, 480);  // the background at z 0
    // Freeing clears the page's background and the shared check picture to null, so stale pointers
    // do not stay behind.
    def->FreeSprites();
    EXPECT_EQ(page.background, nullptr);
    EXPECT_EQ(def->CheckSprite(), nullptr);
}

TEST_F(MenuDefTest, ABoundStringConstantKeepsItsTextWhenAControlWritesIt) {
    auto def = Make("<PAGE>\n<CONST Name=\"Rookie\">\n<CHECK TITLE=a VAR=Name>\n");
    std::u16string out;
    // Without a focus the action key would have no control to go to. The check is the page's one
    // control, and toggling it writes 1 into the variable that CONST made, while the text of that
    // variable is stored apart from the number.
    def->FocusFirst();
    EXPECT_EQ(def->HandleInput(MENU_KEY, MENU_KEY_ACTION, &out), MENU_HANDLED);
    EXPECT_EQ(def->GetVariable(u"Name"), 1);
    EXPECT_EQ(Narrow(def->FindVariable(u"Name")->text), "Rookie");
}

TEST_F(MenuDefTest, WithoutPagesEverythingIsHarmless) {
    // Both texts give no pages: the first is empty, and the second has tags and a plain line but
    // no PAGE. The current page is then null, and each call below has to cope with that.
    for (const char *text : {"", "<BUTTON TITLE=Go>\n<CONST A=1>\n<TEXT TITLE=x>\nnot a tag\n"}) {
        auto def = Make(text);
        EXPECT_EQ(def->PageCount(), 0);
        EXPECT_EQ(def->CurrentPage(), nullptr);
        EXPECT_EQ(def->FindVariable(u"A"), nullptr);  // nothing before the first page counts
        std::u16string out;
        EXPECT_EQ(def->HandleInput(MENU_KEY, MENU_KEY_DOWN, &out), MENU_NOT_HANDLED);
        // The output string may be null for callers that do not want the target.
        EXPECT_EQ(def->HandleInput(MENU_TAP, MenuPoint(10, 10), nullptr), MENU_NOT_HANDLED);
        EXPECT_EQ(def->GoToPage(u"x"), -1);
        EXPECT_EQ(def->FindPage(u"unnamed"), -1);
        EXPECT_EQ(def->FindControl(u"x"), nullptr);
        def->FocusFirst();
        def->Draw();
        EXPECT_EQ(layer.Sprites().Count(), 0);
        def->FreeSprites();
    }
    // a page without controls answers nothing
    auto empty = Make("<PAGE>\n");
    EXPECT_EQ(empty->HandleInput(MENU_KEY, MENU_KEY_DOWN, nullptr), MENU_NOT_HANDLED);
    EXPECT_EQ(empty->HandleInput(MENU_DROP_FOCUS, 0, nullptr), MENU_NOT_HANDLED);
}

TEST_F(MenuDefTest, FilesLoadThroughTheEnginesFilesAndMissingOnesAreFatal) {
    // The file is written in lower case with a forward slash and opened with a backslash and mixed
    // case, so the lookup has to bridge both differences.
    folder.Write("menu3/gamemenu.def", "<PAGE NAME=Pause>\r\n<BUTTON TITLE=Continue PAGE=*CONTINUE>\r\n");
    MenuDef def(&layer, u"menu3\\GameMenu.def");
    ASSERT_EQ(def.PageCount(), 1);
    // The constructor that takes a name goes all the way to entering the first page; no
    // LoadSprites call is needed, unlike after ParseText.
    EXPECT_TRUE(def.CurrentPage()->Entered());
    try {
        // A fatal error arrives in these tests as a thrown FatalExit, so the line after this one
        // runs only if the file was wrongly accepted. The message has to contain the name as it
        // was asked for.
        MenuDef missing(&layer, u"menu3\\none.def");
        ADD_FAILURE() << "loaded";
    } catch (const FatalExit &e) {
        EXPECT_NE(e.text.find(u"menu3\\none.def"), std::u16string::npos);
    }
    // so is a control's missing picture, when its page is entered
    try {
        auto broken = Make("<PAGE>\n<SLIDER SPR=\"ui\\gone.spr\" VAR=v>\n");
        ADD_FAILURE() << "entered";
    } catch (const FatalExit &e) {
        EXPECT_NE(e.text.find(u"ui\\gone.spr"), std::u16string::npos);
    }
}

TEST_F(MenuDefTest, ButtonsGoToPagesAndPassCommandsOn) {
    auto def = Make(
        "<PAGE NAME=Main>\n<BUTTON TITLE=Go PAGE=Next>\n<BUTTON TITLE=Quit PAGE=*EXIT>\n<BUTTON TITLE=Lost PAGE=Nowhere>\n"
        "<PAGE NAME=Next>\n<BUTTON TITLE=Back PAGE=main>\n");
    def->FocusFirst();
    std::u16string out;
    // The definition changes the page itself and also reports MENU_GO with the target as it is
    // written in the tag. The old page is left and the new one entered.
    EXPECT_EQ(def->HandleInput(MENU_KEY, MENU_KEY_ACTION, &out), MENU_GO);
    EXPECT_EQ(Narrow(out), "Next");
    EXPECT_EQ(def->CurrentPageIndex(), 1);
    EXPECT_FALSE(def->Page(0)->Entered());
    EXPECT_TRUE(def->Page(1)->Entered());
    EXPECT_EQ(def->CurrentPage()->focus, -1);  // a new page starts without focus

    EXPECT_EQ(def->GoToPage(u"MAIN"), 0);
    EXPECT_EQ(def->GoToPage(u"main"), 0);  // already there: nothing changes
    EXPECT_TRUE(def->Page(0)->Entered());
    // The focus has to be set anew, since an entered page starts at -1 and the keys below would
    // find no control.
    def->FocusFirst();
    EXPECT_EQ(def->HandleInput(MENU_KEY, MENU_KEY_DOWN, &out), MENU_REDRAW);
    // "*EXIT" names no page of the definition, so the current page stays and the caller gets the
    // text to act on.
    EXPECT_EQ(def->HandleInput(MENU_KEY, MENU_KEY_ACTION, &out), MENU_GO);
    EXPECT_EQ(Narrow(out), "*EXIT");
    EXPECT_EQ(def->CurrentPageIndex(), 0);
    EXPECT_EQ(def->HandleInput(MENU_KEY, MENU_KEY_DOWN, &out), MENU_REDRAW);
    EXPECT_EQ(def->HandleInput(MENU_KEY, MENU_KEY_ACTION, nullptr), MENU_GO);  // an unknown page: stays
    EXPECT_EQ(def->CurrentPageIndex(), 0);
    EXPECT_EQ(def->GoToPage(u"Nowhere"), -1);
}

// A definition file reads on past the lines it cannot use; the first of them is told, with its
// line number (line ends of either kind count), and the rest of the file still loads.
TEST_F(MenuDefTest, TheFirstSkippedLineOfAFileIsTold) {
    const struct {
        const char *text;
        const char *line;
    } cases[] = {
        {"<BUTTON TITLE=Early>\n<PAGE NAME=P>\n<BUTTON TITLE=Go>\n",
         "ui\\test.def line 1 skipped: a tag before the first page\n"},
        {"just words\r\n<PAGE NAME=P>\r\n\r\n<BUTTON TITLE=Go>\r<BOTTON TITLE=No>\n<WHAT>\n",
         "ui\\test.def line 5 skipped: a tag of an unknown type, or cut short\n"},
        {"<PAGE NAME=P>\n<BUTTON TITLE=Go>\n", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        folder.Write("ui/test.def", c.text);
        // The collector has to exist before Parse runs, or the message would be missed. It is made
        // afresh for each case, so the lines of one do not reach the next.
        testsupport::DebugLines debug;
        MenuDef def(&layer);
        def.Parse(u"ui\\test.def");
        ASSERT_EQ(def.PageCount(), 1);
        // The whole list is compared, so a second message would fail the check as well as a wrong
        // one.
        if (c.line)
            EXPECT_EQ(debug.lines, std::vector<std::string>{c.line});
        else
            EXPECT_TRUE(debug.lines.empty());
    }
}
