#pragma once
// The two controls that lead somewhere: a button shows its title and answers the action key
// and taps with its target (a page name, or a command beginning with '*'); an empty control
// is an invisible hot area with a target.

#include <memory>

#include "engine/ui/menucontrol.h"

namespace engine {

class MenuButton final : public MenuControl {
public:
    // font is the definition's (not owned).
    MenuButton(Font *font, std::u16string_view title, std::u16string_view target);
    ~MenuButton() override;

    // The title in frame 0 of the font when focused, else frame 1, after the image if any.
    void Draw(SpriteLayer &target, int &runningY) override;
    int HandleEvent(int event, intptr_t param, std::u16string *out) override;

    Font *font;
    std::u16string target;
    std::unique_ptr<SpriteAnimation> image;  // shown beside the title; none from files
};

class MenuEmpty final : public MenuControl {
public:
    explicit MenuEmpty(std::u16string_view target);

    // Takes WIDTH by HEIGHT at (X, running y) without margins; draws nothing.
    void Draw(SpriteLayer &target, int &runningY) override;
    // Without a target (the text) it answers nothing.
    int HandleEvent(int event, intptr_t param, std::u16string *out) override;
};

}  // namespace engine
