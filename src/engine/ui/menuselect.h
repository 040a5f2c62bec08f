#pragma once
// The two choosers of a menu page: a radio line (a picture and a title that set a variable
// to one value) and a selection (a title and one of several options, stepped with left and
// right; an option may hand its picture to the control that follows).

#include <memory>
#include <vector>

#include "engine/ui/menucontrol.h"

namespace engine {

class MenuSelectLine final : public MenuControl {
public:
    // font is the definition's and slot the variable's integer (neither owned).
    MenuSelectLine(Font *font, std::u16string_view title, int value, int *slot, std::u16string_view image);
    ~MenuSelectLine() override;

    // The picture (required).
    void Load() override;
    void Free() override;
    // As a check box: frame 1 of the picture while the variable equals the value.
    void Draw(SpriteLayer &target, int &runningY) override;
    // Activating writes the value into the variable directly (no change event).
    int HandleEvent(int event, intptr_t param, std::u16string *out) override;

    Font *font;
    int value;
    int *slot;
    std::u16string image;
    std::unique_ptr<SpriteAnimation> picture;
};

class MenuSelection final : public MenuControl {
public:
    struct Option {
        int nextBmp = 0;          // nonzero: choosing it hands image to the next control
        std::u16string title;
        std::u16string image;
        int value = 0;
    };

    // font is the definition's and slot the variable's integer (neither owned).
    MenuSelection(Font *font, std::u16string_view title, int *slot);

    void AddOption(std::u16string_view title, std::u16string_view image, int value, int nextBmp);
    // The title at the left margin, the option matching the variable after it; the hit box
    // spans both. Position attributes and alignment are not used.
    void Draw(SpriteLayer &target, int &runningY) override;
    // Right: the next option, left and taps: the previous one, wrapping; the variable takes
    // its value directly.
    int HandleEvent(int event, intptr_t param, std::u16string *out) override;

    Font *font;
    int *slot;
    std::vector<Option> options;
    int current = 0;
};

}  // namespace engine
