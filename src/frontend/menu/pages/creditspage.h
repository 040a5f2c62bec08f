#pragma once
// The credits page: the credits picture and the version text fade in over 32 ticks on
// every entry, with the bar's random-text box beside them. Exit and the back keys return to
// the main menu (the screen handles them).

#include "frontend/menu/menupage.h"

namespace engine {
class SpriteAnimation;
class SpriteLayer;
}  // namespace engine

namespace frontend {

class CreditsPage : public MenuPage {
public:
    static constexpr uint32_t LAYER_Z = 100, MINI_TEXT_Z = 190;

    explicit CreditsPage(MenuScreen &screen) : MenuPage(screen, PAGE_CREDITS) {}
    ~CreditsPage() override;

    // Reads [CREDITS] of the layout.
    void Init() override;
    // A new layer with the background, the credits picture and the version text, both at
    // level 0; the random-text box at its rectangle.
    void Enter(int arg) override;
    // The box leaves the stack; the layer is deleted with its sprites.
    void Leave() override;
    // The picture and the version text gain one level, up to 32.
    void Tick() override;

    engine::SpriteLayer *Layer() const { return layer_; }
    engine::SpriteAnimation *CreditsSprite() const { return credits_; }
    engine::SpriteAnimation *VersionSprite() const { return version_; }

private:
    engine::SpriteLayer *layer_ = nullptr;
    engine::SpriteAnimation *credits_ = nullptr;
    engine::SpriteAnimation *version_ = nullptr;
    int buttX_ = 0, buttY_ = 0, miniX_ = 0, miniY_ = 0, miniW_ = 0, miniH_ = 0;
};

}  // namespace frontend
