#pragma once
// A slider: a picture with one frame per position, showing a variable; right, the action
// key and left step it, a tap sets it from the tapped column.

#include <memory>

#include "engine/ui/menucontrol.h"

namespace engine {

class MenuSlider final : public MenuControl {
public:
    // font is the definition's and slot the variable's integer (neither owned). The sprite
    // name is the control's text.
    MenuSlider(Font *font, std::u16string_view sprite, std::u16string_view target, std::u16string_view focusImage,
               int *slot);
    ~MenuSlider() override;

    // The picture (required), the focus mark when named.
    void Load() override;
    void Free() override;
    void Draw(SpriteLayer &target, int &runningY) override;
    // Without a target it answers no key and no tap.
    int HandleEvent(int event, intptr_t param, std::u16string *out) override;
    // One position up or down, within the picture's frames, through the page.
    virtual void Increment();
    virtual void Decrement();

    // Frames of the picture: 1 without a picture or frames.
    int Positions() const;

    Font *font;
    std::u16string target;
    std::u16string focusImage;
    int *slot;
    std::unique_ptr<SpriteAnimation> picture;
    std::unique_ptr<SpriteAnimation> focusMark;

private:
    void Write(int value);
};

}  // namespace engine
