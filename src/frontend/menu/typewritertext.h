#pragma once
// A menu label that types itself out, one more character each step: rendered whole at
// first, blanked by Restart when the page is entered, then retyped. A negative start
// delays the typing by that many steps, so a list's entries can type one after another.

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {
class Font;
class SpriteAnimation;
class SpriteLayer;
}  // namespace engine

namespace frontend {

class TypewriterText {
public:
    TypewriterText() = default;
    TypewriterText(const TypewriterText &) = delete;
    TypewriterText &operator=(const TypewriterText &) = delete;

    // Stores the fields, widens text (any length), Count = Start = start, Limit = 30 x the
    // length, and adds the whole text rendered with font (wrapped at wrapWidth) to layer at
    // (x, y, z). layer and font are not owned and must outlive the label's use; the sprite
    // belongs to layer.
    void Init(int x, int y, int z, std::string_view text, int start, engine::SpriteLayer *layer,
              const engine::Font *font, int wrapWidth);
    // One tick: Count + 1; a positive count below length + 1 shows that many characters, a
    // count of 0 or less a blank; a complete text is left alone. Count stops at Limit.
    void Step();
    // Blanks the label (a single space, wrap width 1000) and starts counting from Start
    // again; without a layer or a sprite only the count goes back.
    void Restart();
    // Takes the label's sprite out of its layer, deleting it.
    void Remove();
    // Drops the sprite without touching the layer, for a layer that deleted its sprites.
    void ForgetSprite() { sprite_ = nullptr; }

    // The label's current sprite (owned by the layer), or null.
    engine::SpriteAnimation *Sprite() const { return sprite_; }
    const std::u16string &Text() const { return text_; }
    int Count() const { return count_; }
    int Start() const { return start_; }
    int Limit() const { return limit_; }
    int X() const { return x_; }
    int Y() const { return y_; }
    int Z() const { return z_; }

private:
    // Replaces the sprite by text rendered at wrap.
    void Show(std::u16string_view text, int wrap);

    int x_ = 0, y_ = 0, z_ = 0;
    std::u16string text_;
    engine::SpriteLayer *layer_ = nullptr;
    const engine::Font *font_ = nullptr;
    engine::SpriteAnimation *sprite_ = nullptr;
    int wrapWidth_ = 0;
    int count_ = 0;
    int start_ = 0;
    int limit_ = 0;
};

}  // namespace frontend
