/*
 * Turns hand-drawn letter shapes into the bitmap fonts of the data set, and paints text with the
 * same shapes into other pictures. Glyphs are parsed from a text table, doubled for the larger
 * fonts and laid side by side in a strip, each with a ring of outline and a blank column after it.
 * GenerateFonts cuts each strip again at the blank columns and compares the widths before it
 * writes the picture and its definitions. The strip and the charset file must list the characters
 * in the same order, so both take it from FontCharacters.
 */
#include "lib/fontgenerator.h"

#include <algorithm>
#include <sstream>

#include "lib/datasetgenerators.h"
#include "lib/sprwriter.h"

namespace tools {

namespace {

// Our glyphs, one a line: the character, then its rows from the top separated by spaces
// ('#' ink, '.' paper). Capitals and digits stand on rows 0 to 6, descenders reach row 8.
const char GLYPH_TEXT[] = R"(! # # # # # . #
" #.# #.#
# .#.#. .#.#. ##### .#.#. ##### .#.#. .#.#.
$ ..#.. .#### #.#.. .###. ..#.# ####. ..#..
% ..... ##..# ##.#. ..#.. .#.## #..## .....
& .##.. #..#. #.#.. .#... #.#.# #..#. .##.#
' # #
( .# #. #. #. #. #. .#
) #. .# .# .# .# .# #.
* ..... #.#.# .###. ##### .###. #.#.#
+ ..... ..#.. ..#.. ##### ..#.. ..#..
, .. .. .. .. .. .# .# #.
- .... .... .... ####
. . . . . . . #
/ ....# ...#. ...#. ..#.. .#... .#... #....
0 .###. #...# #..## #.#.# ##..# #...# .###.
1 .#. ##. .#. .#. .#. .#. ###
2 .###. #...# ....# ...#. ..#.. .#... #####
3 ####. ....# ....# .###. ....# ....# ####.
4 ...#. ..##. .#.#. #..#. ##### ...#. ...#.
5 ##### #.... ####. ....# ....# #...# .###.
6 ..##. .#... #.... ####. #...# #...# .###.
7 ##### ....# ...#. ..#.. .#... .#... .#...
8 .###. #...# #...# .###. #...# #...# .###.
9 .###. #...# #...# .#### ....# ...#. .##..
: . . # . . . #
; .. .. .# .. .. .. .# #.
< ...# ..#. .#.. #... .#.. ..#. ...#
= .... .... #### .... ####
> #... .#.. ..#. ...# ..#. .#.. #...
? .###. #...# ....# ...#. ..#.. ..... ..#..
@ .###. #...# #.### #.#.# #.### #.... .####
A .###. #...# #...# ##### #...# #...# #...#
B ####. #...# #...# ####. #...# #...# ####.
C .###. #...# #.... #.... #.... #...# .###.
D ####. #...# #...# #...# #...# #...# ####.
E ##### #.... #.... ####. #.... #.... #####
F ##### #.... #.... ####. #.... #.... #....
G .###. #...# #.... #.### #...# #...# .####
H #...# #...# #...# ##### #...# #...# #...#
I ### .#. .#. .#. .#. .#. ###
J ..### ...#. ...#. ...#. #..#. #..#. .##..
K #...# #..#. #.#.. ##... #.#.. #..#. #...#
L #.... #.... #.... #.... #.... #.... #####
M #...# ##.## #.#.# #.#.# #...# #...# #...#
N #...# ##..# #.#.# #..## #...# #...# #...#
O .###. #...# #...# #...# #...# #...# .###.
P ####. #...# #...# ####. #.... #.... #....
Q .###. #...# #...# #...# #.#.# #..#. .##.#
R ####. #...# #...# ####. #.#.. #..#. #...#
S .#### #.... #.... .###. ....# ....# ####.
T ##### ..#.. ..#.. ..#.. ..#.. ..#.. ..#..
U #...# #...# #...# #...# #...# #...# .###.
V #...# #...# #...# #...# #...# .#.#. ..#..
W #...# #...# #...# #.#.# #.#.# #.#.# .#.#.
X #...# #...# .#.#. ..#.. .#.#. #...# #...#
Y #...# #...# .#.#. ..#.. ..#.. ..#.. ..#..
Z ##### ....# ...#. ..#.. .#... #.... #####
[ ## #. #. #. #. #. ##
\ #.... .#... .#... ..#.. ...#. ...#. ....#
] ## .# .# .# .# .# ##
^ ..#.. .#.#. #...#
_ .... .... .... .... .... .... .... ####
` #. .#
a .... .... .##. ...# .### #..# .###
b #... #... ###. #..# #..# #..# ###.
c .... .... .### #... #... #... .###
d ...# ...# .### #..# #..# #..# .###
e .... .... .##. #..# #### #... .###
f ..## .#.. ###. .#.. .#.. .#.. .#..
g .... .... .### #..# #..# #..# .### ...# .##.
h #... #... ###. #..# #..# #..# #..#
i # . # # # # #
j ..# ... ..# ..# ..# ..# ..# #.# .#.
k #... #... #..# #.#. ##.. #.#. #..#
l # # # # # # #
m ..... ..... ####. #.#.# #.#.# #.#.# #.#.#
n .... .... ###. #..# #..# #..# #..#
o .... .... .##. #..# #..# #..# .##.
p .... .... ###. #..# #..# #..# ###. #... #...
q .... .... .### #..# #..# #..# .### ...# ...#
r .... .... #.## ##.. #... #... #...
s .... .... .### #... .##. ...# ###.
t .#.. .#.. ###. .#.. .#.. .#.. ..##
u .... .... #..# #..# #..# #..# .###
v ..... ..... #...# #...# .#.#. .#.#. ..#..
w ..... ..... #...# #...# #.#.# #.#.# .#.#.
x .... .... #..# #..# .##. #..# #..#
y .... .... #..# #..# #..# #..# .### ...# .##.
z .... .... #### ...# .##. #... ####
{ ..# .#. .#. #.. .#. .#. ..#
| # # # # # # # # #
} #.. .#. .#. ..# .#. .#. #..
~ ..... ..... .##.# #.##.
)";

// Shorter glyphs are filled up with blank rows, so all of them have the same height and share one
// baseline.
constexpr int GLYPH_ROWS = 9;
constexpr int TOP_ROWS = 1;     // blank above the ring: the strip's top-left pixel is the key
constexpr int BOTTOM_ROWS = 0;  // the next line's blank top row is the gap between lines
// CutStripGlyphs finds the gaps by this colour and ignores the top byte, so no ink or outline may
// equal it.
constexpr uint32_t KEY = 0xFF00FF;

using Bitmap = std::vector<std::vector<bool>>;  // [row][column]

// The glyph of c from the text above, its empty edge columns trimmed.
Bitmap HandGlyph(char c) {
    std::istringstream lines(GLYPH_TEXT);
    std::string line;
    while (std::getline(lines, line)) {
        // Only the first character selects the line, so # and . can have glyphs although the rows
        // are drawn with them.
        if (line.size() < 3 || line[0] != c || line[1] != ' ') continue;
        std::istringstream rows(line.substr(2));
        std::vector<std::string> text;
        for (std::string row; rows >> row;) text.push_back(row);
        size_t width = 0;
        for (const std::string &row : text) width = std::max(width, row.size());
        Bitmap glyph(GLYPH_ROWS, std::vector<bool>(width, false));
        for (size_t y = 0; y < text.size() && y < GLYPH_ROWS; ++y)
            for (size_t x = 0; x < text[y].size(); ++x) glyph[y][x] = text[y][x] == '#';
        auto columnEmpty = [&](size_t x) {
            return std::none_of(glyph.begin(), glyph.end(), [&](const std::vector<bool> &row) { return row[x]; });
        };
        // An all-blank glyph ends at zero width through the first < last test. Otherwise both edge
        // columns now hold ink, so the ring later fills the column on either side and the measured
        // width comes out as ink plus 2.
        size_t first = 0, last = width;
        while (first < last && columnEmpty(first)) ++first;
        while (last > first && columnEmpty(last - 1)) --last;
        for (auto &row : glyph) row = std::vector<bool>(row.begin() + first, row.begin() + last);
        return glyph;
    }
    // A character without a line, such as the space, gets nine rows of no columns, so callers can
    // still read ink[0] and find a width of 0.
    return Bitmap(GLYPH_ROWS, std::vector<bool>());
}

// Doubles a bitmap, rounding its diagonals (each pixel becomes four, a corner taking its
// neighbours' ink where they meet across it).
Bitmap Scale2x(const Bitmap &in) {
    const int h = static_cast<int>(in.size()), w = h ? static_cast<int>(in[0].size()) : 0;
    auto at = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h && in[y][x]; };
    Bitmap out(2 * h, std::vector<bool>(2 * w, false));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool p = at(x, y), a = at(x, y - 1), b = at(x + 1, y), c = at(x - 1, y), d = at(x, y + 1);
            // A quarter takes the value of its two neighbours when they agree and each differs
            // from the side opposite it. An ink pixel with ink only to the right and below loses
            // its top left quarter; a blank one with ink only above and to the left gains it.
            out[2 * y][2 * x] = (c == a && c != d && a != b) ? a : p;
            out[2 * y][2 * x + 1] = (a == b && a != c && b != d) ? b : p;
            out[2 * y + 1][2 * x] = (d == c && d != b && c != a) ? c : p;
            out[2 * y + 1][2 * x + 1] = (b == d && b != a && d != c) ? d : p;
        }
    }
    return out;
}

uint32_t Shade(uint32_t rgb, int percent) {
    // The cap keeps a percent above 100 from spilling into the next channel; 0xFF at 78 percent
    // gives 198. The top byte of rgb is dropped, and percent must not be negative.
    auto channel = [&](int shift) { return std::min(255u, ((rgb >> shift) & 0xFF) * static_cast<uint32_t>(percent) / 100); };
    return channel(16) << 16 | channel(8) << 8 | channel(0);
}

}  // namespace

int GlyphTextWidth(const std::string &text, int scale) {
    int width = 0;
    for (char c : text) {
        // The space has no glyph and borrows the width of e, 4 columns, so with the gap it takes 5
        // * scale. A character missing from the table takes just the gap.
        const Bitmap ink = HandGlyph(c == ' ' ? 'e' : c);
        // The gap after the last character counts too: "Hi" at scale 2 is (5 + 1) * 2 + (1 + 1) *
        // 2 = 16.
        width += (ink.empty() ? 4 : static_cast<int>(ink[0].size()) + 1) * scale;
    }
    return width;
}

int PaintGlyphText(BmpPicture &picture, int x, int y, const std::string &text, uint32_t colour, int scale) {
    const int start = x;
    for (char c : text) {
        const Bitmap ink = HandGlyph(c == ' ' ? 'e' : c);
        const int w = ink.empty() ? 3 : static_cast<int>(ink[0].size());
        if (c != ' ')
            for (size_t row = 0; row < ink.size(); ++row)
                for (int col = 0; col < w; ++col) {
                    if (!ink[row][static_cast<size_t>(col)]) continue;
                    for (int dy = 0; dy < scale; ++dy)
                        for (int dx = 0; dx < scale; ++dx) {
                            const int px = x + col * scale + dx, py = y + static_cast<int>(row) * scale + dy;
                            // Clipping each pixel lets text start or end beyond the picture. x
                            // advances all the same, so the result equals GlyphTextWidth.
                            if (px < 0 || py < 0 || px >= picture.width || py >= picture.height) continue;
                            picture.pixels[static_cast<size_t>(py) * picture.width + px] = colour;
                        }
                }
        x += (w + 1) * scale;
    }
    return x - start;
}

const std::vector<FontStyle> &DatasetFonts() {
    // Each name becomes the base name of a .bmp, a .spr and a .fnt, so two styles must not share
    // one.
    static const std::vector<FontStyle> fonts = {
        {"font1", 1, true, 0xFFE040, 0xE8ECF4, 0x101020},
        {"sp_age_12", 1, false, 0xFFFFFF, 0xC8D0E0, 0x101018},
        {"sp_age_wh_16", 2, false, 0xFFFFFF, 0xD0D8E8, 0x101018},
        {"sp_age_bl_16", 2, false, 0xA0E0FF, 0x4890E8, 0x081030},
        {"sp_age_ye_16", 2, false, 0xFFF890, 0xF0C028, 0x201808},
        {"sp_age_ye_12", 1, false, 0xFFF890, 0xF0C028, 0x201808},
        {"sp_age_bl_12", 1, false, 0xA0E0FF, 0x4890E8, 0x081030},
        {"sp_age_mini", 1, false, 0xA0FFA0, 0x48C848, 0x082008},
        {"9pt_email", 1, true, 0xFFFFFF, 0xD8E0E8, 0x080C10},
        {"gf_version", 1, false, 0xE0E0E0, 0xA0A0A8, 0x101010},
    };
    return fonts;
}

std::string FontCharacters() {
    std::string chars;
    // Codes 33 to 126 make 94 characters; the loop can end because 127 still fits a signed char.
    for (char c = '!'; c <= '~'; ++c) chars += c;
    return chars;
}

BmpPicture GenerateFontStrip(const FontStyle &style, int &frameHeight) {
    // every glyph in its ring: one pixel of outline around the (scaled) ink
    std::vector<Bitmap> inks;
    // The scale must be 1 or 2: with a larger one the ink would stay nine rows high while inkRows
    // grows, and inkAt would read past its end.
    for (char c : FontCharacters()) inks.push_back(style.scale == 2 ? Scale2x(HandGlyph(c)) : HandGlyph(c));
    const int inkRows = GLYPH_ROWS * style.scale;
    // The 2 stands for the ring's top and bottom rows: 1 + 9 + 2 = 12 rows at scale 1, and 21 at
    // scale 2.
    frameHeight = TOP_ROWS + inkRows + 2 + BOTTOM_ROWS;

    int width = 0;
    // The last glyph needs its separator as well, because CutStripGlyphs counts a glyph only on
    // meeting the blank column after it.
    for (const Bitmap &ink : inks) width += static_cast<int>(ink[0].size()) + 2 + 1;  // ring, then separator
    BmpPicture strip;
    strip.width = width;
    strip.height = 2 * frameHeight;
    strip.bitsPerPixel = style.alpha ? 32 : 24;
    // With alpha the background has a top byte of 0 and is fully transparent; without it the
    // colour alone marks the background.
    const uint32_t paper = style.alpha ? KEY : 0xFF000000u | KEY;
    strip.pixels.assign(static_cast<size_t>(strip.width) * strip.height, paper);

    for (int frame = 0; frame < 2; ++frame) {
        // The highlighted frame is the upper one. Both frames place their glyphs in the same
        // columns, so one cut fits both.
        const uint32_t body = frame == 0 ? style.highlight : style.normal;
        int left = 0;
        for (const Bitmap &ink : inks) {
            const int w = static_cast<int>(ink[0].size());
            auto inkAt = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < inkRows && ink[y][x]; };
            // The loops run one pixel beyond the ink on each side, where inkAt answers false, to
            // reach the ring.
            for (int y = -1; y <= inkRows; ++y) {
                for (int x = -1; x <= w; ++x) {
                    uint32_t colour;
                    // At scale 1 row 0 keeps 100 percent and row 8 gets 100 - 176 / 9 = 81.
                    if (inkAt(x, y)) {
                        // a little lighter at the top than at the foot
                        colour = 0xFF000000u | Shade(body, 100 - 22 * y / inkRows);
                    } else {
                        // A blank pixel belongs to the ring if one of its eight neighbours is ink;
                        // others keep the background.
                        bool ring = false;
                        for (int dy = -1; dy <= 1; ++dy)
                            for (int dx = -1; dx <= 1; ++dx) ring = ring || inkAt(x + dx, y + dy);
                        if (!ring) continue;
                        colour = (style.alpha ? 0xB0000000u : 0xFF000000u) | style.outline;
                    }
                    // The ring's left column, x = -1, lands on left itself, and its bottom row, y
                    // = inkRows, on the last row of the frame.
                    const int px = left + 1 + x, py = frame * frameHeight + TOP_ROWS + 1 + y;
                    strip.pixels[static_cast<size_t>(py) * strip.width + px] = colour;
                }
            }
            // Ink, two ring columns and the separator: an A, 5 wide at scale 1, takes 8 columns.
            left += w + 3;
        }
    }
    return strip;
}

std::vector<int> CutStripGlyphs(const BmpPicture &strip) {
    std::vector<int> widths;
    if (strip.width < 2 || strip.pixels.empty()) return widths;
    const uint32_t key = strip.pixels[0] & 0xFFFFFF;
    auto separator = [&](int x) {
        // The whole height is tested, so a column must be blank in both frames to separate glyphs.
        for (int y = 0; y < strip.height; ++y)
            if ((strip.pixels[static_cast<size_t>(y) * strip.width + x] & 0xFFFFFF) != key) return false;
        return true;
    };
    int start = 0;
    bool previousSeparator = false, seenGlyph = false;
    for (int x = 1; x < strip.width; ++x) {
        if (!separator(x)) {
            seenGlyph = true;
            previousSeparator = false;
            continue;
        }
        // The first glyph, ! at scale 1, fills columns 0 to 2; column 3 is blank, so 3 - 0 = 3 is
        // stored and the next glyph starts at 4. Further blank columns only move the start.
        if (!previousSeparator && seenGlyph) widths.push_back(x - start);
        start = x + 1;
        previousSeparator = true;
    }
    return widths;
}

bool GenerateFonts(const std::filesystem::path &staging) {
    const std::string chars = FontCharacters();
    if (!WriteStagedFile(staging, "fonts/charset.txt", chars)) return false;
    for (const FontStyle &style : DatasetFonts()) {
        int frameHeight = 0;
        const BmpPicture strip = GenerateFontStrip(style, frameHeight);
        // the loader must find exactly our glyphs, each as wide as drawn (ink + ring)
        const std::vector<int> widths = CutStripGlyphs(strip);
        if (widths.size() != chars.size()) return false;
        for (size_t i = 0; i < chars.size(); ++i) {
            const Bitmap ink = HandGlyph(chars[i]);
            // The ink is measured unscaled here, so an A must come out as 5 + 2 = 7 at scale 1 and
            // 10 + 2 = 12 at scale 2.
            if (widths[i] != static_cast<int>(ink[0].size()) * style.scale + 2) return false;
        }
        const std::vector<uint8_t> bmp = WriteBmp(strip);
        if (bmp.empty()) return false;

        const std::string name = style.name;
        SprDefinition def;
        def.bmp = name + ".bmp";  // beside the definition
        def.stripes = frameHeight;
        def.defFlagNames = style.alpha ? "ALPHA_PIXEL" : "TRANS_COLOR";
        // Four backslashes here leave two in the file, which the definition syntax reads as one.
        const std::string fnt = "Chars = \"fonts\\\\charset.txt\"\nSprite = \"fonts\\\\" + name + ".spr\"\nMode = " +
                                (style.alpha ? "ALPHA" : "NORMAL") + "\nCharDist = 0\n";
        // A failed write ends the run at once; files written before it stay in the staging folder.
        if (!WriteStagedFile(staging, "fonts/" + name + ".bmp", std::string(bmp.begin(), bmp.end())) ||
            !WriteStagedFile(staging, "fonts/" + name + ".spr", WriteSpr(def)) ||
            !WriteStagedFile(staging, "fonts/" + name + ".fnt", fnt))
            return false;
    }
    return true;
}

}  // namespace tools
