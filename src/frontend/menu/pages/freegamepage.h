#pragma once
// The free game page: two entries, "Replay" (to the replay list) and "Survival" (the survival
// game, straight to the hangar), each with a description that types itself out centred below
// the list. Up and down move the selection (wrapping round); Next, enter, right and a tap on
// an entry's row choose. The page handles the bar's Exit and Next itself.

#include <array>
#include <cstdint>

#include "frontend/menu/menupage.h"
#include "frontend/menu/typewritertext.h"

namespace engine {
class SpriteAnimation;
class SpriteLayer;
}  // namespace engine

namespace frontend {

class FreeGamePage : public MenuPage {
public:
    static constexpr int ENTRY_COUNT = 2;
    static constexpr int ENTRY_REPLAY = 0, ENTRY_SURVIVAL = 1;
    static constexpr uint32_t LAYER_Z = 100, MINI_TEXT_Z = 190;

    explicit FreeGamePage(MenuScreen &screen) : MenuPage(screen, PAGE_FREE_GAME) {}
    ~FreeGamePage() override;

    // Reads [FREEGAME] of the layout and the two descriptions of "MenuText.ini" (cut to 1023
    // characters); makes the layer with the background, the entries, the descriptions (only
    // Replay's shown), the selection bar and the arrow.
    void Init() override;
    // The entries and descriptions retype; the bar's random-text box and the layer join the
    // stack.
    void Enter(int arg) override;
    // Both leave the stack (kept).
    void Leave() override;
    // The entries type on, the selected description types and shows (the other hides), the
    // arrow animates, the selection bar slides to its target.
    void Tick() override;
    // A stylus down: Exit requests the main menu, Next the selected entry's page; a tap on an
    // entry's row selects and chooses it.
    int OnStylus(int action, int x, int y) override;
    // Up and down move the selection (wrapping); enter, right and the fourth application key
    // choose it.
    int OnKey(int action, int keyId, int vk) override;
    // The survival game: game mode 3 and the campaign pack anew.
    void ChooseSurvival();

    int Selection() const { return selection_; }
    int TargetY() const { return targetY_; }
    engine::SpriteAnimation *SelectionBar() const { return selectionBar_; }
    engine::SpriteAnimation *Arrow() const { return arrow_; }
    const TypewriterText &Entry(int i) const { return entries_[static_cast<size_t>(i)]; }
    const TypewriterText &Description(int i) const { return descriptions_[static_cast<size_t>(i)]; }
    engine::SpriteLayer *Layer() const { return layer_; }

private:
    int RowY(int i) const;
    void JumpTo(int i);
    // Selects entry i (bar and arrow jump there) and requests its page, with the sounds.
    void Choose(int i);
    void RequestEntryPage();

    engine::SpriteLayer *layer_ = nullptr;
    std::array<TypewriterText, ENTRY_COUNT> entries_;
    std::array<TypewriterText, ENTRY_COUNT> descriptions_;
    engine::SpriteAnimation *selectionBar_ = nullptr;
    engine::SpriteAnimation *arrow_ = nullptr;
    int selection_ = ENTRY_REPLAY;
    int targetY_ = 0;
    int selStep_ = 0, arrowX_ = 0, buttX_ = 0, buttY_ = 0, buttDy_ = 0, descY_ = 0, descWidth_ = 0;
    int miniX_ = 0, miniY_ = 0, miniW_ = 0, miniH_ = 0;
};

}  // namespace frontend
