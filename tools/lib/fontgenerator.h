#pragma once
// The bitmap fonts of the sample data set, drawn from our own hand-written pixel glyphs:
// each font is a strip BMP of two frames (frame 0 the highlighted look, frame 1 the normal
// one) with a separator column after every glyph, its ".spr" definition, the shared
// character list and the ".fnt" file, all under "fonts\".

#include <filesystem>
#include <string>
#include <vector>

#include "lib/bmpwriter.h"

namespace tools {

// How one font of the data set looks.
struct FontStyle {
    const char *name;       // "fonts\<name>.fnt"
    int scale;              // 1, or 2 for the glyphs doubled with smoothed diagonals
    bool alpha;             // a 32-bit strip read in the ALPHA mode, else the key colour
    uint32_t highlight;     // 0xRRGGBB of frame 0
    uint32_t normal;        // 0xRRGGBB of frame 1
    uint32_t outline;       // 0xRRGGBB of the ring around every glyph
};

// Every font of the data set ("font1" and the fonts the menus and the HUD name).
const std::vector<FontStyle> &DatasetFonts();

// The characters of every strip, in strip order: '!' to '~' (the space takes the width of 'e').
std::string FontCharacters();

// The strip of a style; frameHeight receives the height of one frame.
BmpPicture GenerateFontStrip(const FontStyle &style, int &frameHeight);

// The widths of the glyphs that the font loader's cutting rule finds in a strip: runs of
// columns between columns of the top-left pixel's colour, column 0 never tested.
std::vector<int> CutStripGlyphs(const BmpPicture &strip);

// Paints text with the data set's hand glyphs into picture (0xRRGGBB pixels) with its top-left
// corner at (x, y), each glyph pixel a scale by scale square of colour, characters one
// column apart; pixels outside the picture are skipped. Returns the width painted.
int PaintGlyphText(BmpPicture &picture, int x, int y, const std::string &text, uint32_t colour, int scale);
// The width PaintGlyphText paints for text.
int GlyphTextWidth(const std::string &text, int scale);

// Writes "fonts/charset.txt" and each font's ".bmp", ".spr" and ".fnt"; false when a strip
// does not cut into exactly one glyph per character of the expected width.
bool GenerateFonts(const std::filesystem::path &staging);

}  // namespace tools
