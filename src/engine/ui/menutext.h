#pragma once
// A text of a menu page: rendered across the page (or its WIDTH) in the page's alignment;
// never focused, never answers an event.

#include "engine/ui/menucontrol.h"

namespace engine {

class MenuText final : public MenuControl {
public:
    // font is the definition's (not owned).
    MenuText(Font *font, std::u16string_view title);

    void Draw(SpriteLayer &target, int &runningY) override;
    int HandleEvent(int event, intptr_t param, std::u16string *out) override;

    Font *font;
    int useColour = 0;     // render in colour (0x00BBGGRR) instead of the font's own pixels
    uint32_t colour = 0;
};

}  // namespace engine
