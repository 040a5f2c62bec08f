#pragma once
// Bitmap fonts: one horizontal strip of glyphs separated by columns of the strip's key
// colour, and the list of characters the glyphs stand for. A font renders a whole text at
// once (wrapped, aligned, optionally recoloured or outlined) into a new image shown by a new
// sprite; text is never drawn glyph by glyph into a frame.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class SpriteAnimation;

class Font {
public:
    // Backgrounds of rendered images ("Mode" of the font file).
    static constexpr int NORMAL = 1;   // the strip's key colour
    static constexpr int LIGHTS = 2;   // black, for additive blits
    static constexpr int MAGENTA = 3;  // the image key colour 0xF81F
    static constexpr int ALPHA = 4;    // the strip's key colour under an alpha plane of zeros

    // RenderText alignments.
    static constexpr int ALIGN_LEFT = 0;
    static constexpr int ALIGN_CENTRE = 1;
    static constexpr int ALIGN_FULL = 2;  // soft-wrapped lines stretched to the width

    Font();
    ~Font();
    Font(const Font &) = delete;
    Font &operator=(const Font &) = delete;

    // Loads "fonts\<name>.fnt": its character list (without the line break that may end the
    // file) and glyph strip. A missing font file, an empty or missing character list and a
    // missing strip are fatal reports. 1 when every character got a glyph, else 0 (the reason
    // goes to the debug output).
    int Load(std::u16string_view name, bool doubled);
    // Loads the strip from the ".spr" definition (required) and cuts it into glyphs for the
    // characters, in strip order. 1 when every character got a glyph, else 0 with the reason
    // in *why when why is not null.
    int BuildGlyphs(std::u16string_view sprite, std::string_view characters, bool doubled,
                    const char **why = nullptr);
    // Drops the strip and every glyph.
    void Unload();

    // A new sprite over a new image holding text, wrapped at maxWidth: in the strip's own
    // pixels, or in colour (0x00BBGGRR) with useColour, or always in the font's Color with
    // DoColor. style 1 to 3 adds a 2-pixel outline. lineStep -1 keeps lines the strip's frame
    // height apart, otherwise that height + lineStep. The glyphs come from the strip's current
    // frame. The caller's text is never changed, whatever keepText says. Null without a
    // strip.
    std::unique_ptr<SpriteAnimation> RenderText(std::u16string_view text, int maxWidth, int useColour = 0,
                                                uint32_t colour = 0, int style = 0, int align = ALIGN_LEFT,
                                                int lineStep = -1, bool keepText = false) const;

    // (first column << 16) | column after the last, or 0 for no glyph; codes above 255 have none.
    uint32_t GlyphEntry(char16_t c) const { return c < glyphs_.size() ? glyphs_[c] : 0; }
    int GlyphWidth(char16_t c) const;
    // The glyph strip (its frame picks the glyphs' look), or null.
    SpriteAnimation *Strip() const { return strip_.get(); }
    uint16_t KeyColour() const { return keyColour_; }

    int mode = 0;
    int color = 0;    // RGB565, used with doColor
    int doColor = 0;
    int charDist = 0;  // extra pixels after each glyph (may be negative)

private:
    struct Line {
        size_t begin = 0, end = 0;  // characters drawn: [begin, end)
        int width = 0;
        int spaces = 0;             // stretched under ALIGN_FULL; 0 for hard-ended lines
    };
    int Advance(char16_t c) const;
    // Cuts text into lines no wider than maxWidth, turning the last space of an overlong line
    // into a soft break ('\r'); every line takes at least one character.
    std::vector<Line> LayOut(std::u16string &text, int maxWidth, int startX) const;

    std::array<uint32_t, 256> glyphs_{};
    uint16_t keyColour_ = 0;
    std::unique_ptr<SpriteAnimation> strip_;
};

}  // namespace engine
