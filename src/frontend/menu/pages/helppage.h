#pragma once
// The help page: the linked pages of the menu definition "ui/menu.def", shown in a layer
// that unrolls downwards from a 20-pixel strip, 10 pixels a tick, after every page change.
// Keys act on their release: the back keys return to the main menu from the first help page
// and jump to a sub-page's "BACK" picture button's target; other keys go to the definition
// (the right arrow as enter). The stylus focuses what it touches and taps on release. The
// bar's Exit leads back only from the first help page (the screen asks OnFirstPage).

#include <cstdint>
#include <memory>

#include "engine/ui/menudef.h"
#include "frontend/menu/menupage.h"

namespace engine {
class SpriteLayer;
}  // namespace engine

namespace frontend {

inline constexpr const char16_t *HELP_DEFINITION = u"ui/menu.def";

class HelpPage : public MenuPage {
public:
    static constexpr uint32_t BACK_LAYER_Z = 100, HELP_LAYER_Z = 110;
    static constexpr int STRIP_HEIGHT = 20, UNROLL_STEP = 10;

    explicit HelpPage(MenuScreen &screen) : MenuPage(screen, PAGE_HELP) {}
    ~HelpPage() override;

    // Makes the background layer.
    void Init() override;
    // The background joins the stack, then a new strip layer with the definition on its first
    // page (a missing definition is fatal), focused on its first control.
    void Enter(int arg) override;
    // The definition and its layer go; the background leaves the stack. Safe to repeat.
    void Leave() override;
    // The layer grows by UNROLL_STEP until it covers the display.
    void Tick() override;
    // Down and move focus the control under the point; up drops the focus and taps there.
    int OnStylus(int action, int x, int y) override;
    // Key releases only (see the class comment).
    int OnKey(int action, int keyId, int vk) override;

    // No definition entered, or it shows its first page.
    bool OnFirstPage() const;

    engine::SpriteLayer *BackLayer() const { return backLayer_; }
    engine::SpriteLayer *HelpLayer() const { return helpLayer_; }
    engine::MenuDef *Menu() const { return menu_.get(); }

private:
    // Back to the strip, drawn again on its first control.
    void RestartUnroll();
    // One key for the definition: the select sound, then a redraw as the result asks.
    void Send(int keyId);
    void DeleteHelpLayer();

    engine::SpriteLayer *backLayer_ = nullptr;
    engine::SpriteLayer *helpLayer_ = nullptr;
    std::unique_ptr<engine::MenuDef> menu_;
};

}  // namespace frontend
