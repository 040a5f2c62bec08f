#pragma once
// A picture of a menu page: an image or a sprite definition, its frame chosen by a phase
// variable (or the focus mark); with a target it is a picture button.

#include <memory>

#include "engine/ui/menucontrol.h"

namespace engine {

class MenuBitmap final : public MenuControl {
public:
    // phase is the phase variable's integer or null (not owned). The image name is the
    // control's text; without one the sprite definition is shown.
    MenuBitmap(std::u16string_view image, std::u16string_view sprite, std::u16string_view target, int *phase);
    ~MenuBitmap() override;

    // The image (colour-corrected) or the sprite definition; either is required.
    void Load() override;
    void Free() override;
    // frame base + the phase (or the focus mark); frame 2 while disabled.
    void Draw(SpriteLayer &target, int &runningY) override;
    int HandleEvent(int event, intptr_t param, std::u16string *out) override;

    std::u16string sprite;
    std::u16string target;
    int *phase;
    int frameBase = 0;
    std::unique_ptr<SpriteAnimation> picture;
};

}  // namespace engine
