/*
 * Shows a growing prefix of a label's text by rendering it to a sprite and swapping that sprite on
 * a layer. Init comes first, since Show does nothing without the layer and font it sets. Step then
 * advances the count that picks the prefix, while Restart and Remove work on the same sprite.
 */
#include "frontend/menu/typewritertext.h"

#include <algorithm>

#include "engine/core/textutil.h"
#include "engine/sprite/spritelayer.h"
#include "engine/ui/font.h"

namespace frontend {

namespace {

constexpr int STEPS_PER_CHARACTER = 30;
constexpr int BLANK_WRAP_WIDTH = 1000;

}  // namespace

void TypewriterText::Init(int x, int y, int z, std::string_view text, int start, engine::SpriteLayer *layer,
                          const engine::Font *font, int wrapWidth) {
    x_ = x;
    y_ = y;
    z_ = z;
    text_ = engine::NarrowToWide(text);
    layer_ = layer;
    font_ = font;
    sprite_ = nullptr;
    wrapWidth_ = wrapWidth;
    count_ = start_ = start;
    limit_ = STEPS_PER_CHARACTER * static_cast<int>(std::min<size_t>(text_.size(), 0x7FFFFFF));
    Show(text_, wrapWidth_);
}

void TypewriterText::Show(std::u16string_view text, int wrap) {
    if (!layer_ || !font_) return;
    if (sprite_) {
        layer_->Remove(sprite_);
        sprite_ = nullptr;
    }
    std::unique_ptr<engine::SpriteAnimation> rendered =
        font_->RenderText(text, wrap, 0, 0, 0, engine::Font::ALIGN_LEFT, -1);
    // The old sprite is already gone here, so a failed render leaves the label with none.
    if (!rendered) return;
    sprite_ = rendered.release();
    layer_->AddSprite(sprite_, x_, y_, static_cast<uint32_t>(z_), 0, 0, 0);
}

void TypewriterText::Step() {
    ++count_;
    const int length = static_cast<int>(text_.size());
    if (count_ > 0) {
        // With 5 characters, counts 1 to 5 render a prefix; from 6 on the finished sprite stays,
        // sparing a render each step.
        if (count_ < length + 1) Show(std::u16string_view(text_).substr(0, static_cast<size_t>(count_)), wrapWidth_);
    } else {
        Show(u" ", wrapWidth_);
    }
    count_ = std::min(count_, limit_);
}

void TypewriterText::Restart() {
    if (layer_ && sprite_) Show(u" ", BLANK_WRAP_WIDTH);
    count_ = start_;
}

void TypewriterText::Remove() {
    if (layer_ && sprite_) layer_->Remove(sprite_);
    sprite_ = nullptr;
}

}  // namespace frontend
