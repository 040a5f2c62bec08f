/*
 * Turns a strip of glyphs and a text into one finished image. Loading reads the font file, then
 * scans the strip column by column and stores the first and end column for each character;
 * measuring and drawing both go back to that table. Rendering breaks the text into lines first,
 * because the widest line sets the image size, then copies glyphs from the strip's current frame
 * and adds the outline last. A font must be loaded before it renders; without a strip the result
 * is null.
 */
#include "engine/ui/font.h"

#include <algorithm>

#include "engine/files/deffile.h"
#include "engine/core/fatal.h"
#include "engine/core/refusal.h"
#include "engine/files/filemanager.h"
#include "engine/image/image.h"
#include "engine/sprite/spriteanim.h"

namespace engine {

namespace {

// Room on each side of outlined text, so that the outline added after drawing isn't cut off at the
// image edge.
constexpr int OUTLINE_MARGIN = 2;

// Red sits in the low byte: 0x000000FF gives 0xF800 and 0x00FF0000 gives 0x001F. Low bits that
// don't fit are dropped, not rounded.
uint16_t Rgb565FromBgr(uint32_t colour) {
    const uint32_t r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
    return static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
}

// Style 3: an outline that stands out against the text colour.
uint16_t ContrastOutline(uint16_t text) {
    // Channels are scaled back to 8 bits before weighting. Pure blue 0x001F gives 4 * 248 / 19 =
    // 52, just at the limit, and gets a black outline; 0x001E gives 50 and gets a white one.
    const int r = (text >> 11) << 3, g = ((text >> 5) & 0x3F) << 2, b = (text & 0x1F) << 3;
    const int luminance = (5 * r + 10 * g + 4 * b) / 19;
    return luminance < 52 ? 0xFFFF : 0x0000;
}

}  // namespace

Font::Font() = default;

Font::~Font() = default;

void Font::Unload() {
    strip_.reset();
    glyphs_.fill(0);
}

// The entry holds the first column high and the end column low: 0x000A0011 gives 17 - 10 = 7. A
// missing glyph is 0 and has width 0.
int Font::GlyphWidth(char16_t c) const {
    const uint32_t entry = GlyphEntry(c);
    return static_cast<int>(entry & 0xFFFF) - static_cast<int>(entry >> 16);
}

// The clamp keeps a strongly negative charDist from moving the pen backwards. A character without
// a glyph still advances by a positive charDist.
int Font::Advance(char16_t c) const { return std::max(0, GlyphWidth(c) + charDist); }

int Font::Load(std::u16string_view name, bool doubled) {
    Unload();
    const std::u16string path = u"fonts/" + std::u16string(name) + u".fnt";
    DefFile def;
    def.DefineConstant("NORMAL", NORMAL);
    def.DefineConstant("LIGHTS", LIGHTS);
    def.DefineConstant("MAGENTA", MAGENTA);
    def.DefineConstant("ALPHA", ALPHA);
    FileManager *files = EngineFileManager();
    // The lines below use files and def without another check, so the fatal report must not
    // return.
    if (!files || !def.Load(*files, path)) FatalFileOpen(path);

    const char16_t *charsName = def.GetWString(nullptr, "Chars", nullptr, 0, 0);
    if (!charsName || !*charsName) {
        ReportRefusal(path, "font names no \"Chars\" file");
        FatalFileOpen(path);
    }
    const std::u16string charsPath = charsName;
    FileData chars;
    if (files->LoadFile(charsPath, chars) != FILE_OK) FatalFileOpen(charsPath);
    // The line break that ends a list file (as text editors write it) names no glyph.
    std::string_view list(chars.text());
    while (!list.empty() && (list.back() == '\n' || list.back() == '\r')) list.remove_suffix(1);
    // A list without characters (an empty file, a zero byte first, only a line break) would
    // give a font without glyphs: reported like a missing list.
    if (list.empty()) FatalFileOpen(charsPath);

    mode = def.GetInt(0, "Mode", nullptr, 0, 0);
    doColor = def.GetInt(0, "DoColor", nullptr, 0, 0);
    color = def.GetInt(0, "Color", nullptr, 0, 0);
    charDist = def.GetInt(0, "CharDist", nullptr, 0, 0);
    const char16_t *sprite = def.GetWString(u"", "Sprite", nullptr, 0, 0);
    const char *why = nullptr;
    // A result of 0 doesn't undo anything: the strip and the glyphs cut so far stay usable.
    const int built = BuildGlyphs(sprite, list, doubled, &why);
    if (!built) ReportRefusal(path, why);
    return built;
}

// The top left pixel sets the key colour, and the column scan starts at 1, so the first glyph
// begins at column 0 unless separators come before it. With separators at columns 4 and 9, the
// first two characters get [0, 4) and [5, 9).
int Font::BuildGlyphs(std::u16string_view sprite, std::string_view characters, bool doubled, const char **why) {
    strip_ = std::make_unique<SpriteAnimation>();
    strip_->Load(sprite, true, doubled);
    glyphs_.fill(0);
    keyColour_ = 0;
    const Image *image = strip_->GetImage();
    // A run-length strip has no pixels to cut: it gives no glyphs.
    if (!image || image->IsRle() || image->pixels.empty()) {
        SetReason(why, "the glyph strip has no pixels to cut (a run-length or empty image)");
        return 0;
    }
    const int width = image->width, height = image->height;
    keyColour_ = image->pixels[0];
    if (width < 2) {
        SetReason(why, "the glyph strip is narrower than 2 pixels");
        return 0;
    }

    // Tests the full image height, not one frame's, so a column separates only if it is
    // key-coloured in all rows of the strip.
    auto isSeparator = [&](int x) {
        for (int y = 0; y < height; ++y)
            if (image->pixels[static_cast<size_t>(y) * width + x] != keyColour_) return false;
        return true;
    };
    size_t next = 0;
    int start = 0;
    bool previousWasSeparator = false;
    bool seenGlyphColumn = false;
    for (int x = 1; x < width && next < characters.size(); ++x) {
        if (!isSeparator(x)) {
            seenGlyphColumn = true;
            previousWasSeparator = false;
            continue;
        }
        // Only the first separator after a glyph closes it, so a wide gap counts once and leading
        // separators use up no character. The last glyph needs a separator on its right too, or it
        // isn't counted.
        if (!previousWasSeparator && seenGlyphColumn) {
            // The cast keeps bytes above 127 as indexes 128 to 255 instead of negative ones.
            const uint8_t c = static_cast<uint8_t>(characters[next++]);
            const uint32_t entry = static_cast<uint32_t>(start) << 16 | static_cast<uint32_t>(x);
            glyphs_[c] = entry;
            // the space is as wide as 'e' (or '1', or 'A' when neither came first)
            if (c == 'e' || c == '1' || (c == 'A' && glyphs_[' '] == 0)) glyphs_[' '] = entry;
        }
        start = x + 1;
        previousWasSeparator = true;
    }
    if (next == characters.size()) return 1;
    SetReason(why, "the glyph strip holds fewer glyphs than the character list names");
    return 0;
}

// Measures each line from startX and restarts it when a space has to become the break. With
// advances of 10, startX 0 and maxWidth 45, "a b cd" reaches 50 at 'c', so the second space turns
// into '\r' and the first line becomes "a b", width 30, with one space left to stretch.
std::vector<Font::Line> Font::LayOut(std::u16string &text, int maxWidth, int startX) const {
    std::vector<Line> lines;
    size_t lineStart = 0;
    for (;;) {
        int x = startX, prevX = startX;
        int spaces = 0;
        size_t lastSpace = std::u16string::npos;
        size_t i = lineStart;
        for (;; ++i) {
            const char16_t c = i < text.size() ? text[i] : 0;
            if (c == 0) {
                // The last line reports no spaces, so ALIGN_FULL leaves it unstretched.
                lines.push_back({lineStart, i, x, 0});
                return lines;
            }
            if (c == '\n' || c == '\r') {
                lines.push_back({lineStart, i, x, c == '\r' ? spaces : 0});
                lineStart = i + 1;
                break;
            }
            prevX = x;
            x += Advance(c);
            // Recorded before the width test, so a space that itself reaches the limit can become
            // the break.
            if (c == ' ') {
                lastSpace = i;
                ++spaces;
            }
            if (x < maxWidth) continue;
            if (lastSpace != std::u16string::npos) {
                // the line's last space becomes a soft break; lay the line out again
                text[lastSpace] = '\r';
                x = prevX = startX;
                spaces = 0;
                lastSpace = std::u16string::npos;
                // The loop's ++i brings this back to lineStart; for the first line the unsigned
                // value wraps around and returns to 0.
                i = lineStart - 1;
                continue;
            }
            // a glyph wider than the whole width still takes a line of its own
            if (i == lineStart) continue;
            // With no space to break at, the word is cut before this glyph. prevX is the width
            // without it, and the glyph is measured again on the next line.
            lines.push_back({lineStart, i, prevX, 0});
            lineStart = i;
            break;
        }
    }
}

std::unique_ptr<SpriteAnimation> Font::RenderText(std::u16string_view text, int maxWidth, int useColour,
                                                  uint32_t colour, int style, int align, int lineStep,
                                                  bool /*keepText*/) const {
    if (!strip_ || !strip_->Cache()) return nullptr;
    const Image *strip = strip_->GetImage();
    const bool stripPixels = strip && !strip->IsRle() && !strip->pixels.empty();
    uint16_t key = keyColour_;
    if (mode == MAGENTA && stripPixels) key = strip->pixels[0];

    // line breaking writes soft breaks into the text: work on a copy up to its end mark
    std::u16string copy(text.substr(0, std::min(text.size(), text.find(char16_t(0)))));

    uint16_t textColour = Rgb565FromBgr(colour);
    // The font's own colour is already RGB565 and overrides the caller's. This has to precede the
    // outline choice, which depends on the final text colour.
    if (doColor) {
        useColour = 1;
        textColour = static_cast<uint16_t>(color);
    }
    uint16_t outline = 0;
    if (style == 2) outline = 0xFFFF;
    if (style == 3 && useColour) outline = ContrastOutline(textColour);
    const int margin = style ? OUTLINE_MARGIN : 0;

    const int lineHeight = strip_->h;
    const int step = lineStep == -1 ? lineHeight : lineHeight + lineStep;

    // Starting at -charDist cancels the gap after the last glyph: three glyphs 8 wide with
    // charDist 2 and no margin measure -2 + 3 * 10 = 28.
    const std::vector<Line> lines = LayOut(copy, maxWidth, -charDist + margin);
    int widest = 0;
    for (const Line &line : lines) widest = std::max(widest, line.width);

    auto image = std::make_unique<Image>();
    image->width = (align == ALIGN_FULL ? std::max(maxWidth, widest) + 1 : widest) + 2 * margin + 2;
    image->height = std::max(0, static_cast<int>(lines.size()) * step + 2 * margin);
    const size_t pixels = static_cast<size_t>(image->width) * static_cast<size_t>(image->height);
    // LIGHTS, and a mode outside the four constants, keep the black background.
    uint16_t background = 0;
    if (mode == NORMAL || mode == ALPHA) background = key;
    if (mode == MAGENTA) background = COLOR_KEY;
    image->pixels.assign(pixels, background);
    if (mode == ALPHA) image->alpha.assign(pixels, 0);

    if (stripPixels) {
        const int stripWidth = strip->width;
        const size_t stripPixelsTotal = strip->pixels.size();
        // frameOffset counts pixels into the strip. The row count is cut to what remains after it,
        // so a short last frame isn't read past its end.
        const size_t frameStart = static_cast<size_t>(std::max(0, strip_->frameOffset));
        const int rowsInStrip =
            frameStart < stripPixelsTotal ? static_cast<int>((stripPixelsTotal - frameStart) / stripWidth) : 0;
        const int rows = std::min(lineHeight, rowsInStrip);
        const bool copyAlpha = image->HasAlphaPlane() && strip->HasAlphaPlane();

        // Copies one glyph, clipped to the image. Key-coloured pixels are skipped, so glyphs that
        // overlap through a negative charDist don't erase each other's colour; a strip's alpha,
        // however, is copied for those pixels too.
        auto drawGlyph = [&](uint32_t entry, int left, int top) {
            const int first = static_cast<int>(entry >> 16), end = static_cast<int>(entry & 0xFFFF);
            for (int row = 0; row < rows; ++row) {
                const int ty = top + row;
                if (ty < 0 || ty >= image->height) continue;
                const size_t source = frameStart + static_cast<size_t>(row) * stripWidth;
                for (int col = first; col < end && col < stripWidth; ++col) {
                    const int tx = left + col - first;
                    if (tx < 0 || tx >= image->width) continue;
                    const size_t s = source + static_cast<size_t>(col);
                    const size_t t = static_cast<size_t>(ty) * image->width + static_cast<size_t>(tx);
                    const uint16_t p = strip->pixels[s];
                    if (p != key) image->pixels[t] = useColour ? textColour : p;
                    if (copyAlpha) {
                        image->alpha[t] = strip->alpha[s];
                    } else if (image->HasAlphaPlane() && p != key) {
                        image->alpha[t] = ALPHA_OPAQUE;  // a strip without alpha is opaque
                    }
                }
            }
        };

        for (size_t n = 0; n < lines.size(); ++n) {
            const Line &line = lines[n];
            int x = margin + (align == ALIGN_CENTRE ? (widest - line.width) / 2 : 0);
            const int y = margin + static_cast<int>(n) * step;
            int hundredths = 0;
            for (size_t i = line.begin; i < line.end; ++i) {
                const char16_t c = copy[i];
                if (c == ' ') {
                    // Shares the spare width among the spaces in hundredths of a pixel and carries
                    // the remainder on. With 10 pixels over 4 spaces each adds 250, so they widen
                    // by 2, 3, 2 and 3. The space's normal advance is added below.
                    if (align == ALIGN_FULL && line.spaces > 0) {
                        hundredths += (maxWidth - line.width) * 100 / line.spaces;
                        x += hundredths / 100;
                        hundredths %= 100;
                    }
                } else if (const uint32_t entry = GlyphEntry(c); entry != 0) {
                    drawGlyph(entry, x, y);
                }
                x += Advance(c);
            }
        }
    }

    // The second pass starts from the result of the first; together they fill the margin reserved
    // above.
    if (style) {
        OutlineTransparent(*image, outline);
        OutlineTransparent(*image, outline);
    }

    auto sprite = std::make_unique<SpriteAnimation>(strip_->Cache());
    sprite->WrapImage(image.release());  // the sprite's definition owns the image now
    sprite->flags = strip_->flags;
    return sprite;
}

}  // namespace engine
