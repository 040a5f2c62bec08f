/*
 * Reads menu text line by line into pages, controls, fonts and variables, then runs one current
 * page at a time. The nested Parser splits a line into attributes and applies them at once, so a
 * tag depends on the PAGE and SELECTION lines above it. Controls keep raw pointers to fonts and
 * variable values, so both live on the heap and outlast the pages. Input goes to the current page,
 * and a MENU_GO result comes back here to switch pages. LoadSprites has to follow parsing, since
 * it enters the current page.
 */
#include "engine/ui/menudef.h"

#include <algorithm>

#include "engine/core/fatal.h"
#include "engine/core/refusal.h"
#include "engine/files/filemanager.h"
#include "engine/ui/font.h"
#include "engine/ui/menubitmap.h"
#include "engine/ui/menubutton.h"
#include "engine/ui/menucheck.h"
#include "engine/ui/menuselect.h"
#include "engine/ui/menuslider.h"
#include "engine/ui/menutext.h"
#include "engine/shell/screenmanager.h"
#include "engine/sprite/spriteanim.h"
#include "engine/sprite/spritelayer.h"
#include "engine/core/textutil.h"

namespace engine {

namespace {

// Characters past this count are dropped from the line, but the parser still moves on to the real
// line end.
constexpr size_t MAX_LINE = 2047;

// Numbering starts at 1 because ReadTag uses 0 for a name that matched nothing.
enum TagType {
    TAG_PAGE = 1,
    TAG_EMPTY,
    TAG_BUTTON,
    TAG_CHECK,
    TAG_RULER,
    TAG_TEXT,
    TAG_SELECTLINE,
    TAG_SELECTION,
    TAG_OPTION,
    TAG_BITMAP,
    TAG_CONST,
    TAG_SLIDER,
    TAG_KEYFOCUS,
};

struct TagName {
    const char16_t *name;
    int type;
};
constexpr TagName TAGS[] = {
    {u"PAGE", TAG_PAGE},       {u"EMPTY", TAG_EMPTY},       {u"BUTTON", TAG_BUTTON}, {u"CHECK", TAG_CHECK},
    {u"RULER", TAG_RULER},     {u"TEXT", TAG_TEXT},         {u"SELECTLINE", TAG_SELECTLINE},
    {u"SELECTION", TAG_SELECTION}, {u"OPTION", TAG_OPTION}, {u"BITMAP", TAG_BITMAP}, {u"CONST", TAG_CONST},
    {u"SLIDER", TAG_SLIDER},   {u"KEYFOCUS", TAG_KEYFOCUS},
};

struct Attribute {
    std::u16string name;
    std::u16string value;
    bool hasValue = false;
    bool quoted = false;
};

bool IsBlank(char16_t c) { return c == ' ' || c == '\t'; }

// One line as a tag: its type and attributes; false for a line that is no tag.
bool ReadTag(std::u16string_view line, int &type, std::vector<Attribute> &attributes) {
    const size_t n = line.size();
    size_t i = 0;
    while (i < n && IsBlank(line[i])) ++i;
    if (i >= n || line[i] != '<') return false;
    const size_t typeStart = ++i;
    while (i < n && !IsBlank(line[i]) && line[i] != '>') ++i;
    // The type name must be followed by a blank or '>', so a line that ends right after "<PAGE" is
    // refused.
    if (i >= n) return false;
    const std::u16string_view typeName = line.substr(typeStart, i - typeStart);
    type = 0;
    for (const TagName &tag : TAGS)
        if (WStrEqualNoCase(typeName, tag.name)) type = tag.type;
    if (type == 0) return false;

    attributes.clear();
    for (;;) {
        while (i < n && IsBlank(line[i])) ++i;
        // The end of the line closes a tag as well as '>' does, so a line that stops after a
        // complete value still counts.
        if (i >= n || line[i] == '>') return true;
        const size_t nameStart = i;
        while (i < n && line[i] != '\t' && line[i] != '=' && line[i] != ' ') ++i;
        // A line that ends inside an attribute name is no tag at all, and the attributes read
        // before it go unused.
        if (i >= n) return false;
        Attribute attribute;
        attribute.name = line.substr(nameStart, i - nameStart);
        while (i < n && IsBlank(line[i])) ++i;
        // Blanks may stand on both sides of '='. A name without '=' keeps hasValue false, and the
        // typed readers then return their default.
        if (i < n && line[i] == '=') {
            ++i;
            while (i < n && IsBlank(line[i])) ++i;
            attribute.hasValue = true;
            if (i < n && line[i] == '"') {
                // Quotes let a value hold blanks and '>'. If the closing quote is missing, the
                // value runs to the end of the line.
                const size_t valueStart = ++i;
                while (i < n && line[i] != '"') ++i;
                attribute.value = line.substr(valueStart, i - valueStart);
                attribute.quoted = true;
                if (i < n) ++i;
            } else {
                const size_t valueStart = i;
                while (i < n && !IsBlank(line[i]) && line[i] != '>') ++i;
                attribute.value = line.substr(valueStart, i - valueStart);
            }
        }
        attributes.push_back(std::move(attribute));
    }
}

// An unknown name falls through to left alignment without any report.
int AlignOf(std::u16string_view name) {
    if (WStrEqualNoCase(name, u"JUSTIFIED") || WStrEqualNoCase(name, u"JUSTIFY")) return MENU_ALIGN_JUSTIFIED;
    if (WStrEqualNoCase(name, u"RIGHT")) return MENU_ALIGN_RIGHT;
    if (WStrEqualNoCase(name, u"CENTER")) return MENU_ALIGN_CENTRE;
    return MENU_ALIGN_LEFT;
}

// Each "\n" of a title becomes a line feed.
std::u16string TitleText(std::u16string_view raw) {
    std::u16string out;
    for (size_t i = 0; i < raw.size(); ++i) {
        // Only a backslash directly before 'n' is replaced, so "a\nb" gives three characters.
        // Other backslashes, including one at the very end, are copied as they are.
        if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == 'n') {
            out += u'\n';
            ++i;
        } else {
            out += raw[i];
        }
    }
    return out;
}

}  // namespace

// Reads the tag lines of one text into the definition.
class MenuDef::Parser {
public:
    explicit Parser(MenuDef &def) : def_(def) {}

    // The first line skipped for a reason and that reason; 0 and null when none was.
    int skippedLine = 0;
    const char *skippedWhy = nullptr;

    void Run(std::string_view text) {
        size_t pos = 0;
        // Without a zero byte find returns npos, the largest size_t, so min picks the text's size.
        const size_t end = std::min(text.size(), text.find('\0'));
        int lineNumber = 1;
        while (pos < end) {
            while (pos < end && (text[pos] == '\r' || text[pos] == '\n')) {
                // A "\r\n" pair counts as one line: the '\r' is passed over when '\n' follows, and
                // the '\n' counts. A lone '\r' counts by itself.
                if (text[pos] == '\n' || pos + 1 == end || text[pos + 1] != '\n') ++lineNumber;
                ++pos;
            }
            line_ = lineNumber;
            const size_t start = pos;
            while (pos < end && text[pos] != '\r' && text[pos] != '\n') ++pos;
            // Line breaks at the end of the text leave nothing to read, which ends the loop.
            if (pos == start) break;
            std::u16string line;
            // A byte of 0x80 or above becomes a unit in the 0xFF80 to 0xFFFF range: 0xE9 turns
            // into 0xFFE9. ASCII is unchanged, so tag and attribute names compare normally.
            for (size_t i = start; i < pos && i - start < MAX_LINE; ++i)
                line += static_cast<char16_t>(static_cast<int8_t>(text[i]));  // widened sign-extended
            int type = 0;
            if (ReadTag(line, type, attributes_)) {
                Apply(type);
            } else if (const size_t first = line.find_first_not_of(u" \t");
                       first != std::u16string::npos && line[first] == '<') {
                // Only lines whose first nonblank character is '<' are recorded. Any other text
                // passes silently, so it can serve as remarks between tags.
                Skip("a tag of an unknown type, or cut short");
            }
        }
    }

private:
    void Skip(const char *why) {
        if (skippedWhy) return;
        skippedLine = line_;
        skippedWhy = why;
    }
    // The first of several attributes with the same name wins. The pointer refers into attributes_
    // and lasts only until the next line is read.
    const Attribute *Find(std::u16string_view name) const {
        for (const Attribute &a : attributes_)
            if (WStrEqualNoCase(a.name, name)) return &a;
        return nullptr;
    }
    std::u16string Text(std::u16string_view name, std::u16string_view def) const {
        const Attribute *a = Find(name);
        // An attribute written with an empty value gives the empty text, not the default.
        return a && a->hasValue ? a->value : std::u16string(def);
    }
    int Int(std::u16string_view name, int def) const {
        const Attribute *a = Find(name);
        return a && a->hasValue ? WToInt(a->value) : def;
    }

    // Carries out one tag: PAGE opens a page, CONST sets variables, OPTION extends a selection,
    // and the control tags build a control and then give it the shared attributes. Branches that
    // return early add no control and use up no z.
    void Apply(int type) {
        if (type == TAG_PAGE) {
            auto page = std::make_unique<MenuPage>(&def_, Text(u"NAME", u"unnamed"));
            page->backgroundName = Text(u"IMG", u"");
            // ALIGN, FONT and WIDTH of the page become defaults for the controls after it, until
            // the next PAGE tag replaces them.
            pageAlign_ = Text(u"ALIGN", u"LEFT");
            pageFont_ = Text(u"FONT", u"font1");
            pageWidth_ = Int(u"WIDTH", -1);
            // Controls count up from 1 on each page because the page draws its background at z 0.
            runningZ_ = 1;
            def_.pages_.push_back(std::move(page));
            // The pointer survives growth of pages_, since the vector moves the unique_ptrs and
            // not the pages.
            page_ = def_.pages_.back().get();
            return;
        }
        // tags before the first page have nowhere to go
        if (!page_) {
            Skip("a tag before the first page");
            return;
        }
        if (type == TAG_CONST) {
            for (const Attribute &a : attributes_) {
                // An existing variable is overwritten in place, so slots already handed to
                // controls see the new value. A quoted constant stores its text and sets the
                // integer to 0.
                MenuVariable *v = def_.Variable(a.name);
                v->isString = a.quoted;
                v->text = a.quoted ? a.value : std::u16string();
                v->value = a.quoted ? 0 : WToInt(a.value);
            }
            return;
        }
        const std::u16string fontName = Text(u"FONT", pageFont_);
        const std::u16string title = TitleText(Text(u"TITLE", u""));
        const std::u16string varName = Text(u"VAR", u"");
        const int value = Int(u"VALUE", 0);
        const int x = Int(u"X", -1), y = Int(u"Y", -1);
        const int z = Int(u"Z", runningZ_);

        std::unique_ptr<MenuControl> control;
        switch (type) {
            case TAG_EMPTY:
                control = std::make_unique<MenuEmpty>(Text(u"PAGE", u""));
                break;
            case TAG_BUTTON:
                control = std::make_unique<MenuButton>(def_.GetFont(fontName), title, Text(u"PAGE", u""));
                break;
            case TAG_CHECK:
                // VALUE is read again here so that a missing one reaches the check box as -1, not
                // as the 0 used for the other tags.
                control = std::make_unique<MenuCheck>(def_.GetFont(fontName), title, def_.GetVariableSlot(varName),
                                                      Text(u"IMG", u"ui\\ui_check.spr"), Int(u"VALUE", -1),
                                                      Int(u"STATENUM", -1), Text(u"FOCUS", u""), Text(u"PAGE", u""));
                break;
            case TAG_RULER:
                control = std::make_unique<MenuBitmap>(u"ruler.zbm", u"", u"", nullptr);
                break;
            case TAG_TEXT:
                control = std::make_unique<MenuText>(def_.GetFont(fontName), title);
                break;
            case TAG_SELECTLINE:
                control = std::make_unique<MenuSelectLine>(def_.GetFont(fontName), title, value,
                                                           def_.GetVariableSlot(varName),
                                                           Text(u"IMG", u"ui\\ui_check.spr"));
                break;
            case TAG_SELECTION: {
                auto selection =
                    std::make_unique<MenuSelection>(def_.GetFont(fontName), title, def_.GetVariableSlot(varName));
                // The raw pointer is taken before ownership moves on. OPTION lines attach to the
                // latest SELECTION, even when other controls stand between them.
                selection_ = selection.get();
                control = std::move(selection);
                break;
            }
            case TAG_OPTION:
                // An option is part of its selection, not a control of the page. One that comes
                // before any selection is dropped.
                if (selection_) selection_->AddOption(title, Text(u"IMG", u""), value, Int(u"NextBmp", 0));
                return;
            case TAG_BITMAP: {
                const Attribute *phase = Find(u"PHASE");
                // Without a PHASE value the bitmap gets a null slot, so no variable is created for
                // it.
                int *phaseSlot = phase && phase->hasValue ? def_.GetVariableSlot(phase->value) : nullptr;
                control = std::make_unique<MenuBitmap>(Text(u"IMG", u""), Text(u"SPR", u""), Text(u"PAGE", u""),
                                                       phaseSlot);
                break;
            }
            case TAG_SLIDER:
                control = std::make_unique<MenuSlider>(def_.GetFont(fontName), Text(u"SPR", u""), Text(u"PAGE", u""),
                                                       Text(u"FOCUS", u""), def_.GetVariableSlot(varName));
                break;
            default:  // KEYFOCUS
                return;
        }
        // The other kinds keep an empty objName, which FindControl passes over.
        if (type == TAG_BUTTON || type == TAG_CHECK || type == TAG_TEXT || type == TAG_BITMAP || type == TAG_SLIDER)
            control->objName = Text(u"OBJNAME", u"");

        MenuControl *c = page_->AddControl(std::move(control));
        const int hotkey = Int(u"HOTKEY", 0);
        // HOTKEY is a bit mask: 1 sets hot1, 2 sets hot2 and 3 sets both. A later control with the
        // same bit replaces the earlier one.
        if (hotkey & 1) page_->hot1 = c;
        if (hotkey & 2) page_->hot2 = c;
        if (Int(u"KEYFOCUS", 1) == 0) c->focusable = 0;
        c->align = AlignOf(Text(u"ALIGN", pageAlign_));
        c->noHeight = Int(u"NOHEIGHT", 0) != 0 ? 1 : 0;
        c->WIDTH = Int(u"WIDTH", pageWidth_);
        c->HEIGHT = Int(u"HEIGHT", -1);
        c->X = x;
        c->Y = y;
        c->z = static_cast<uint32_t>(z);
        // Numbering goes on from an explicit Z: after Z=10 the next control defaults to 11.
        runningZ_ = z + 1;
    }

    MenuDef &def_;
    std::vector<Attribute> attributes_;
    MenuPage *page_ = nullptr;
    int line_ = 0;
    MenuSelection *selection_ = nullptr;
    std::u16string pageAlign_;
    std::u16string pageFont_;
    int pageWidth_ = -1;
    int runningZ_ = 1;
};

MenuDef::MenuDef(SpriteLayer *target) : target_(target) {}

MenuDef::MenuDef(SpriteLayer *target, std::u16string_view path) : target_(target) {
    Parse(path);
    LoadSprites();
}

// The order matters: leaving the page frees its controls' resources, and the pages are destroyed
// before the fonts their controls point to.
MenuDef::~MenuDef() {
    FreeSprites();
    pages_.clear();
    for (NamedFont &f : fonts_) f.font->Unload();
    fonts_.clear();
}

void MenuDef::Parse(std::u16string_view path) {
    FileManager *files = EngineFileManager();
    FileData data;
    if (!files || files->LoadFile(path, data) != FILE_OK) FatalFileOpen(std::u16string(path));
    // Each call gets a fresh parser, so page defaults and the open selection do not carry over
    // from one text to the next, while fonts and variables are shared through the definition.
    Parser parser(*this);
    parser.Run(std::string_view(data.text(), data.size()));
    if (parser.skippedWhy) ReportSkippedLine(path, parser.skippedLine, parser.skippedWhy);
}

// Unlike Parse, this drops the record of a skipped line.
void MenuDef::ParseText(std::string_view text) { Parser(*this).Run(text); }

void MenuDef::LoadSprites() {
    checkSprite_ = std::make_unique<SpriteAnimation>();
    checkSprite_->Load(u"ui\\ui_check.spr", true, false);
    radioSprite_ = std::make_unique<SpriteAnimation>();
    radioSprite_->Load(u"ui\\ui_radio.spr", true, false);
    // The page is entered last, so both pictures are already loaded when its controls run Load.
    if (MenuPage *page = CurrentPage()) page->Enter();
}

void MenuDef::FreeSprites() {
    checkSprite_.reset();
    radioSprite_.reset();
    // The Entered test makes a repeated call harmless, as when the destructor follows an explicit
    // FreeSprites.
    if (MenuPage *page = CurrentPage(); page && page->Entered()) page->Leave();
}

void MenuDef::Draw() {
    if (!target_) return;
    // Each draw adds new sprites, so without the clear the previous ones would pile up in the
    // layer.
    target_->Clear();
    if (MenuPage *page = CurrentPage()) page->Draw(*target_);
    ResetScreenTimers();
}

MenuPage *MenuDef::CurrentPage() const {
    // currentPage_ starts at 0 even when there are no pages, so the upper bound is what yields
    // null for an empty definition.
    return currentPage_ >= 0 && currentPage_ < PageCount() ? pages_[static_cast<size_t>(currentPage_)].get() : nullptr;
}

int MenuDef::HandleInput(int event, int param, std::u16string *out) {
    MenuPage *page = CurrentPage();
    if (!page) return MENU_NOT_HANDLED;
    std::u16string local;
    // The page name is needed here to follow MENU_GO, even when the caller passes no out.
    std::u16string *text = out ? out : &local;
    const int result = page->HandleInput(event, param, text);
    // The caller receives MENU_GO in either case, also after the page has been switched or when
    // the name matched no page.
    if (result == MENU_GO && (text->empty() || (*text)[0] != '*')) GoToPage(*text);
    return result;
}

int MenuDef::FindPage(std::u16string_view name) const {
    for (size_t i = 0; i < pages_.size(); ++i)
        if (WStrEqualNoCase(pages_[i]->name, name)) return static_cast<int>(i);
    return -1;
}

int MenuDef::GoToPage(std::u16string_view name) {
    const int index = FindPage(name);
    if (index < 0 || index == currentPage_) return index;
    // The old page is left while currentPage_ still selects it. The index changes before Enter, so
    // CurrentPage already gives the new page while its controls load.
    if (MenuPage *old = CurrentPage(); old && old->Entered()) old->Leave();
    currentPage_ = index;
    pages_[static_cast<size_t>(index)]->Enter();
    return index;
}

MenuControl *MenuDef::FindControl(std::u16string_view objName) const {
    const MenuPage *page = CurrentPage();
    if (!page) return nullptr;
    for (const auto &control : page->controls)
        if (!control->objName.empty() && WStrEqualNoCase(control->objName, objName)) return control.get();
    return nullptr;
}

void MenuDef::FocusFirst() {
    if (MenuPage *page = CurrentPage()) page->FocusFirst();
}

// Fonts are shared by name. Each sits in its own allocation, so the pointer stays valid as fonts_
// grows and until the definition is destroyed.
Font *MenuDef::GetFont(std::u16string_view name) {
    for (NamedFont &f : fonts_)
        if (WStrEqualNoCase(f.name, name)) return f.font.get();
    auto font = std::make_unique<Font>();
    font->Load(name, false);
    fonts_.push_back({std::u16string(name), std::move(font)});
    return fonts_.back().font.get();
}

const MenuVariable *MenuDef::FindVariable(std::u16string_view name) const {
    for (const auto &v : variables_)
        if (WStrEqualNoCase(v->name, name)) return v.get();
    return nullptr;
}

// Finds or creates. Every variable is allocated separately, so the address of its value, which
// controls hold as a slot, does not move when variables_ grows.
MenuVariable *MenuDef::Variable(std::u16string_view name) {
    if (const MenuVariable *found = FindVariable(name)) return const_cast<MenuVariable *>(found);
    variables_.push_back(std::make_unique<MenuVariable>());
    variables_.back()->name = name;
    return variables_.back().get();
}

int MenuDef::GetVariable(std::u16string_view name) const {
    const MenuVariable *v = FindVariable(name);
    // A missing variable and one that holds 0 look the same here; FindVariable tells them apart.
    return v ? v->value : 0;
}

int *MenuDef::GetVariableSlot(const char16_t *name) { return name ? GetVariableSlot(std::u16string_view(name)) : nullptr; }

int *MenuDef::GetVariableSlot(std::u16string_view name) { return &Variable(name)->value; }

}  // namespace engine
