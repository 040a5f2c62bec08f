/*
 * Builds one sprite layer, a background with a centred caption, on the first Enter that finds a
 * stack, and reuses it afterwards, so later Enter and Leave calls just add and remove it.
 */
#include "frontend/menu/pages/placeholderpage.h"

#include <memory>

#include "engine/layers/layerstack.h"
#include "engine/sprite/spriteanim.h"
#include "engine/sprite/spritelayer.h"
#include "engine/ui/font.h"
#include "frontend/menu/menuscreen.h"

namespace frontend {

PlaceholderPage::~PlaceholderPage() {
    if (layer_ && !(screen_.Stack() && screen_.Stack()->DeleteLayer(layer_))) delete layer_;
}

void PlaceholderPage::Enter(int) {
    engine::LayerStack *stack = screen_.Stack();
    if (!stack) return;
    if (!layer_) {
        layer_ = new engine::SpriteLayer();
        layer_->AddBitmap(u"ui\\fade.bmp", 0, 0, 0);
        if (const engine::Font *font = screen_.GetFont(FONT_SP_AGE_YE_16)) {
            // Widened char by char, which keeps the text right for ASCII names.
            const std::string text(name_);
            if (std::unique_ptr<engine::SpriteAnimation> caption =
                    font->RenderText(std::u16string(text.begin(), text.end()), 1000)) {
                engine::SpriteAnimation *c = caption.release();
                // Centred: on a display 240 wide, a caption 100 wide starts at 120 - 50 = 70.
                layer_->AddSprite(c, screen_.DisplayWidth() / 2 - c->w / 2, 60, 1, 0, 0, 0);
            }
        }
    }
    stack->AddLayer(layer_, LAYER_Z);
}

void PlaceholderPage::Leave() {
    if (layer_ && screen_.Stack()) screen_.Stack()->RemoveLayer(layer_);
}

}  // namespace frontend
