/*
 * Turns a control's measured size and position attributes into a box in the layer, and makes the
 * sprites it draws with. w must be measured before Layout runs, because centring and right
 * alignment subtract it.
 */
#include "engine/ui/menucontrol.h"

#include "engine/ui/font.h"
#include "engine/sprite/spriteanim.h"
#include "engine/sprite/spritelayer.h"

namespace engine {

MenuControl::~MenuControl() = default;

void MenuControl::Layout(const SpriteLayer &target, int &runningY) {
    const int layerWidth = target.Width(), layerHeight = target.Height();
    if (Y == -1) {
        y = runningY + MARGIN_TOP;
    } else if (Y < -1) {
        // With Y -10 in a layer 200 high, y becomes 190.
        y = layerHeight + Y;
    } else {
        y = Y;
    }
    const bool centre = align == MENU_ALIGN_CENTRE, right = align == MENU_ALIGN_RIGHT;
    if (X == -1) {
        if (centre) {
            // In a layer 240 wide, a control 100 wide gets x = 5 + (130 >> 1) = 70.
            x = MARGIN_LEFT + ((layerWidth - MARGIN_LEFT - w - MARGIN_RIGHT) >> 1);
        } else if (right) {
            x = layerWidth - w - MARGIN_RIGHT;
        } else {
            x = MARGIN_LEFT;
        }
    } else if (X >= 0) {
        x = centre ? X - w / 2 : right ? X - w : X;
    } else {
        x = layerWidth + X;
    }
    // With noHeight the column stays put, so the next automatic control starts on the same row.
    if (!noHeight) runningY += MARGIN_TOP + h + MARGIN_BOTTOM;
}

SpriteAnimation *MenuControl::AddCopy(SpriteLayer &target, const SpriteAnimation *sprite, int sx, int sy,
                                      int frame) const {
    if (!sprite) return nullptr;
    auto copy = new SpriteAnimation(sprite->Cache());
    copy->CopyFrom(*sprite);
    copy->SetFrame(frame);
    target.AddSprite(copy, sx, sy, z, 0, 0, 0);
    return copy;
}

std::unique_ptr<SpriteAnimation> MenuControl::RenderTitle(const Font *font, int frame, int maxWidth) const {
    if (!font || text.empty()) return nullptr;
    if (font->Strip()) font->Strip()->SetFrame(frame);
    return font->RenderText(text, maxWidth);
}

}  // namespace engine
