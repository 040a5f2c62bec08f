#pragma once
// The main menu: six entries ("Campaign", "Free Game", "Profile", "Settings", "Help",
// "Credits") that type themselves out one after another, a sliding selection bar with an
// animated arrow, and one description per entry below them. Up and down move the selection
// (wrapping round); a tap on an entry's row selects and chooses it at once.

#include <array>

#include "frontend/menu/menupage.h"
#include "frontend/menu/typewritertext.h"

namespace engine {
class SpriteAnimation;
class SpriteLayer;
}  // namespace engine

namespace frontend {

class MainMenuPage : public MenuPage {
public:
    static constexpr int ENTRY_COUNT = 6;
    static constexpr uint32_t LAYER_Z = 100, MINI_TEXT_Z = 190;
    static constexpr int ENTER_AND_HIGHLIGHT = 1;  // Enter's argument from the title

    explicit MainMenuPage(MenuScreen &screen) : MenuPage(screen, PAGE_MAIN) {}
    ~MainMenuPage() override;

    // The page a selection leads to (0 Campaign -> e-mails ... 5 Credits -> credits).
    static int EntryPage(int selection);

    // Reads [MAIN] of the layout and "MenuText.ini"; makes the layer with the background,
    // the descriptions (only Campaign's shown), the entries, the arrow and the selection bar.
    void Init() override;
    // The bar's random-text box and the page's layer join the stack; the entries retype.
    // ENTER_AND_HIGHLIGHT also highlights the selection.
    void Enter(int arg) override;
    // Both leave the stack (kept).
    void Leave() override;
    // The entries type on, the arrow animates, the selection bar slides to its target.
    void Tick() override;
    // A stylus down on an entry's row: selects it and requests its page.
    int OnStylus(int action, int x, int y) override;
    // Up and down move the selection (wrapping); every key highlights.
    int OnKey(int action, int keyId, int vk) override;
    // Shows the selected entry's description only and aims the bar at its row.
    void Highlight();

    int Selection() const { return selection_; }
    int TargetY() const { return targetY_; }
    int SelectionStep() const { return selStep_; }
    engine::SpriteAnimation *SelectionBar() const { return selectionBar_; }
    engine::SpriteAnimation *Arrow() const { return arrow_; }
    engine::SpriteAnimation *Description(int i) const { return descriptions_[static_cast<size_t>(i)]; }
    const TypewriterText &Entry(int i) const { return entries_[static_cast<size_t>(i)]; }
    engine::SpriteLayer *Layer() const { return layer_; }

private:
    // The y the bar and the arrow take for an entry.
    int RowY(int i) const;
    void JumpTo(int i);

    engine::SpriteLayer *layer_ = nullptr;
    std::array<TypewriterText, ENTRY_COUNT> entries_;
    std::array<engine::SpriteAnimation *, ENTRY_COUNT> descriptions_{};
    engine::SpriteAnimation *selectionBar_ = nullptr;
    engine::SpriteAnimation *arrow_ = nullptr;
    int selection_ = 0;
    int targetY_ = 0;
    int selStep_ = 0, arrowX_ = 0, buttX_ = 0, buttY_ = 0, buttDy_ = 0, descY_ = 0;
    int miniX_ = 0, miniY_ = 0, miniW_ = 0, miniH_ = 0;
};

}  // namespace frontend
