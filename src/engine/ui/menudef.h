#pragma once
// Menu definitions: small tag files that describe pages of controls. A definition shows one
// page at a time in a target sprite layer, walks the keyboard focus, answers taps, and
// reports to its owner when a control asks for another page or a command ("*EXIT").
// Controls and the owner meet in named variables: a check box, a slider or a selection
// writes its variable, and the owner reads it (or writes it before drawing).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/menucontrol.h"
#include "engine/ui/menupage.h"

namespace engine {

class Font;
class SpriteAnimation;
class SpriteLayer;

// A named value of a definition: an integer, or a text (defined by a quoted constant).
struct MenuVariable {
    std::u16string name;
    bool isString = false;
    int value = 0;          // the slot that controls write
    std::u16string text;    // the string value
};

class MenuDef {
public:
    // An empty definition drawing into target (not owned).
    explicit MenuDef(SpriteLayer *target);
    // Parses the definition file at path (missing: fatal), then LoadSprites.
    MenuDef(SpriteLayer *target, std::u16string_view path);
    ~MenuDef();
    MenuDef(const MenuDef &) = delete;
    MenuDef &operator=(const MenuDef &) = delete;

    // Reads the file (missing: fatal) and appends its pages.
    void Parse(std::u16string_view path);
    // Appends the pages of a definition's text (up to its first zero byte).
    void ParseText(std::string_view text);
    // Loads the check and radio pictures (required) and enters the current page.
    void LoadSprites();
    // Frees both pictures and leaves the current page.
    void FreeSprites();
    // Clears the target layer and draws the current page into it.
    void Draw();

    // One event for the current page (MENU_KEY with a key id, MENU_TAP or MENU_FOCUS_AT with
    // MenuPoint (x, y), MENU_DROP_FOCUS) -> a result. MENU_GO with a page name in out goes
    // to that page here; a name beginning with '*' is a command for the owner.
    int HandleInput(int event, int param, std::u16string *out);
    // Makes the named page current (leaving the old one, entering the new one); an unknown
    // name or the current page changes nothing. The page's index, or -1.
    int GoToPage(std::u16string_view name);
    // The page of that name ignoring case, or -1.
    int FindPage(std::u16string_view name) const;
    // The current page's first control of that OBJNAME ignoring case, or null.
    MenuControl *FindControl(std::u16string_view objName) const;
    void FocusFirst();

    // The font of that name ignoring case, loaded once (a missing font is fatal).
    Font *GetFont(std::u16string_view name);
    // The variable's value, 0 when there is none.
    int GetVariable(std::u16string_view name) const;
    // The variable's slot, made as an integer 0 when missing; null name gives null.
    int *GetVariableSlot(const char16_t *name);
    int *GetVariableSlot(std::u16string_view name);
    // The variable of that name ignoring case, or null.
    const MenuVariable *FindVariable(std::u16string_view name) const;

    // The current page; null when the definition holds no page (every caller checks).
    MenuPage *CurrentPage() const;
    int CurrentPageIndex() const { return currentPage_; }
    int PageCount() const { return static_cast<int>(pages_.size()); }
    MenuPage *Page(int index) const { return pages_[static_cast<size_t>(index)].get(); }
    SpriteLayer *Target() const { return target_; }
    const SpriteAnimation *CheckSprite() const { return checkSprite_.get(); }
    const SpriteAnimation *RadioSprite() const { return radioSprite_.get(); }

private:
    class Parser;
    struct NamedFont {
        std::u16string name;
        std::unique_ptr<Font> font;
    };
    MenuVariable *Variable(std::u16string_view name);

    std::vector<std::unique_ptr<MenuPage>> pages_;
    int currentPage_ = 0;
    std::vector<NamedFont> fonts_;
    std::unique_ptr<SpriteAnimation> checkSprite_;
    std::unique_ptr<SpriteAnimation> radioSprite_;
    std::vector<std::unique_ptr<MenuVariable>> variables_;
    SpriteLayer *target_;
};

}  // namespace engine
