/*
 * Draws a text and takes no input. Each Draw settles the width and alignment, renders the text
 * afresh, stores its size and calls Layout before adding the sprite at x and y.
 */
#include "engine/ui/menutext.h"

#include <algorithm>

#include "engine/ui/font.h"
#include "engine/sprite/spriteanim.h"
#include "engine/sprite/spritelayer.h"

namespace engine {

MenuText::MenuText(Font *font, std::u16string_view title) : MenuControl(MENU_KIND_TEXT), font(font) { text = title; }

void MenuText::Draw(SpriteLayer &target, int &runningY) {
    const int layerWidth = target.Width();
    int width = WIDTH;
    if (WIDTH == -1) {
        if (align == MENU_ALIGN_CENTRE) {
            // The middle is stored in X, so later draws start from it.
            if (X == -1) X = layerWidth / 2;
            // The widest span centred on X that stays inside the layer: width 480 and X 100 give
            // 200.
            width = 2 * std::min(X, layerWidth - X);
        } else {
            width = layerWidth - X - 4;
        }
    }
    const int textAlign = align == MENU_ALIGN_JUSTIFIED ? Font::ALIGN_FULL
                          : align == MENU_ALIGN_CENTRE  ? Font::ALIGN_CENTRE
                                                        : Font::ALIGN_LEFT;
    std::unique_ptr<SpriteAnimation> sprite;
    if (font && !text.empty()) {
        if (font->Strip()) font->Strip()->SetFrame(0);
        sprite = font->RenderText(text, width, useColour, colour, 0, textAlign);
    }
    w = sprite ? sprite->w : 0;
    h = sprite ? sprite->h : 0;
    Layout(target, runningY);
    if (sprite) target.AddSprite(sprite.release(), x, y, z, 0, 0, 0);
}

int MenuText::HandleEvent(int, intptr_t, std::u16string *) { return MENU_NOT_HANDLED; }

}  // namespace engine
