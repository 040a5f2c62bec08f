#pragma once
// A check box: a picture whose frame shows a variable (on or off, one value of a radio
// group, or one of several states) beside its title; activating it writes the variable
// through the page, so every control bound to the same variable follows.

#include <memory>

#include "engine/ui/menucontrol.h"

namespace engine {

class MenuCheck final : public MenuControl {
public:
    // font is the definition's and slot the variable's integer (neither owned). value -1:
    // an on/off box; else a radio box that sets value. states -1: no cycle; else activating
    // steps the variable through 0 .. states - 1.
    MenuCheck(Font *font, std::u16string_view title, int *slot, std::u16string_view image, int value, int states,
              std::u16string_view focusImage, std::u16string_view target);
    ~MenuCheck() override;

    // The box from the image name (required), the focus mark when named.
    void Load() override;
    void Free() override;
    void Draw(SpriteLayer &target, int &runningY) override;
    int HandleEvent(int event, intptr_t param, std::u16string *out) override;

    // The box's frame for the variable's current value.
    int CheckFrame() const;

    Font *font;
    int *slot;
    std::u16string image;
    int value;
    int states;
    std::u16string focusImage;
    std::u16string target;
    std::unique_ptr<SpriteAnimation> box;
    std::unique_ptr<SpriteAnimation> focusMark;
};

// Lays out a picture beside a text, centred against each other, the text first when
// right-aligned: the control's w and h, then its position, then both added to target.
void PlacePictureAndTitle(MenuControl &control, SpriteLayer &target, int &runningY, const SpriteAnimation *picture,
                          int pictureFrame, std::unique_ptr<SpriteAnimation> title, int &pictureX, int &pictureY);

}  // namespace engine
