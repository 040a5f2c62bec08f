#include "engine/ui/font.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/blit/blitflags.h"
#include "engine/image/image.h"
#include "engine/sprite/spriteanim.h"
#include "engine/core/textutil.h"
#include "support/debuglines.h"
#include "support/menufixture.h"

using namespace engine;
using menu_fixture::FatalExit;

namespace {

constexpr uint16_t WHITE = 0xFFFF;
constexpr uint16_t RED = 0xF800;

// Columns of a strip: a glyph of `width` filled columns (the strip's top-left pixel stays
// the key colour), then `gap` key columns.
struct Column {
    int width;
    int gap;
};

// A strip of `frames` frames of `rows` rows; frame f paints its glyphs in letter paint[f].
std::vector<std::string> StripRows(const std::vector<Column> &columns, int rows, int frames = 1,
                                   const std::string &paint = "#r") {
    int width = 0;
    for (const Column &c : columns) width += c.width + c.gap;
    std::vector<std::string> out(static_cast<size_t>(rows * frames), std::string(static_cast<size_t>(width), '.'));
    for (int f = 0; f < frames; ++f) {
        int x = 0;
        for (const Column &c : columns) {
            for (int i = 0; i < c.width; ++i)
                for (int y = 0; y < rows; ++y) out[static_cast<size_t>(f * rows + y)][static_cast<size_t>(x + i)] = paint[f];
            x += c.width + c.gap;
        }
    }
    out[0][0] = '.';
    return out;
}

class FontTest : public menu_fixture::EngineFolderTest {
protected:
    // The strip "fonts\t.spr": A (5 wide), B (4), 1 (1), e (3), each followed by one key
    // column (two after B), glyph rows 3 high, two frames (white, then red).
    void WriteStandardStrip(const std::string &flags = "TRANS_COLOR") {
        folder.Write("fonts/t.bmp", menu_fixture::PictureBmp(StripRows({{5, 1}, {4, 2}, {1, 1}, {3, 1}}, 3, 2)));
        folder.Write("fonts/t.spr", "bmp = \"fonts\\t.bmp\"\nStripes = 3\nDefFlags = " + flags + "\n");
    }
    void BuildStandard(Font &font) {
        WriteStandardStrip();
        ASSERT_EQ(font.BuildGlyphs(u"fonts\\t.spr", "AB1e", false), 1);
        font.mode = Font::NORMAL;  // a key-coloured background, as RowMask expects
    }
    static const Image &ImageOf(const SpriteAnimation &s) { return *s.GetImage(); }
    static uint16_t Pixel(const SpriteAnimation &s, int x, int y) {
        const Image &i = ImageOf(s);
        return i.pixels[static_cast<size_t>(y) * i.width + x];
    }
    // The columns of row y that hold glyph pixels (not the background), as a string of
    // '#' and '.'.
    static std::string RowMask(const SpriteAnimation &s, int y, uint16_t background = COLOR_KEY) {
        std::string out;
        const Image &i = ImageOf(s);
        for (int x = 0; x < i.width; ++x) out += Pixel(s, x, y) == background ? '.' : '#';
        return out;
    }
};

}  // namespace

TEST_F(FontTest, GlyphsAreRunsBetweenSeparatorColumns) {
    struct Case {
        const char *what;
        std::vector<Column> columns;
        const char *chars;
        int result;
        std::vector<uint32_t> entries;  // of the characters in order
    } cases[] = {
        {"glyphs 0-4 and 6-9", {{5, 1}, {4, 1}}, "AB", 1, {0 << 16 | 5, 6 << 16 | 10}},
        {"two separators make one gap", {{5, 2}, {4, 1}}, "AB", 1, {0 << 16 | 5, 7 << 16 | 11}},
        {"columns run out before the list", {{2, 1}, {2, 1}}, "ABC", 0, {0 << 16 | 2, 3 << 16 | 5, 0}},
        {"a glyph without a separator after it is no glyph", {{2, 1}, {2, 0}}, "AB", 0, {0 << 16 | 2, 0}},
        {"extra glyphs are not used", {{2, 1}, {1, 1}, {1, 1}}, "A", 1, {0 << 16 | 2}},
        // column 0 is never tested, so a first glyph one column wide is never seen
        {"a one-column first glyph", {{1, 1}, {1, 1}}, "A", 1, {2 << 16 | 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        folder.Write("fonts/s.bmp", menu_fixture::PictureBmp(StripRows(c.columns, 2)));
        folder.Write("fonts/s.spr", "bmp = \"fonts\\s.bmp\"\n");
        EngineSpriteDefCache()->Purge();
        EngineImageCache()->Purge();
        Font font;
        EXPECT_EQ(font.BuildGlyphs(u"fonts\\s.spr", c.chars, false), c.result);
        for (size_t i = 0; i < c.entries.size(); ++i) EXPECT_EQ(font.GlyphEntry(c.chars[i]), c.entries[i]) << i;
        EXPECT_EQ(font.KeyColour(), COLOR_KEY);
    }
}

TEST_F(FontTest, TheSpaceTakesTheWidthOfEOrOneOrA) {
    folder.Write("fonts/s.bmp", menu_fixture::PictureBmp(StripRows({{5, 1}, {4, 1}, {3, 1}, {1, 1}}, 2)));
    folder.Write("fonts/s.spr", "bmp = \"fonts\\s.bmp\"\n");
    struct Case {
        const char *chars;
        char like;
    } cases[] = {{"ABe", 'e'}, {"AB", 'A'}, {"eA", 'e'}, {"Ae1", '1'}, {"BA", 'A'}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.chars);
        Font font;
        font.BuildGlyphs(u"fonts\\s.spr", c.chars, false);
        EXPECT_NE(font.GlyphEntry(' '), 0u);
        EXPECT_EQ(font.GlyphEntry(' '), font.GlyphEntry(c.like));
    }
}

TEST_F(FontTest, NarrowStripsAndEmptyListsAndFrames) {
    folder.Write("fonts/one.bmp", menu_fixture::PictureBmp({".", "#"}));
    folder.Write("fonts/one.spr", "bmp = \"fonts\\one.bmp\"\n");
    Font narrow;
    EXPECT_EQ(narrow.BuildGlyphs(u"fonts\\one.spr", "A", false), 0);
    EXPECT_EQ(narrow.GlyphEntry('A'), 0u);

    // the separators are tested over every row of every frame
    std::vector<std::string> rows = StripRows({{2, 1}, {2, 1}}, 2, 2);
    rows[3][2] = '#';  // frame 1 fills the first separator
    folder.Write("fonts/f.bmp", menu_fixture::PictureBmp(rows));
    folder.Write("fonts/f.spr", "bmp = \"fonts\\f.bmp\"\nStripes = 2\n");
    Font framed;
    EXPECT_EQ(framed.BuildGlyphs(u"fonts\\f.spr", "AB", false), 0);
    EXPECT_EQ(framed.GlyphEntry('A'), 0u << 16 | 5);
    EXPECT_EQ(framed.BuildGlyphs(u"fonts\\f.spr", "", false), 1);
    ASSERT_NE(framed.Strip(), nullptr);
    EXPECT_EQ(framed.Strip()->h, 2);
}

TEST_F(FontTest, RendersGlyphsSideBySideFromTheStripsCurrentFrame) {
    Font font;
    BuildStandard(font);
    auto text = font.RenderText(u"AeB", 100);
    ASSERT_NE(text, nullptr);
    // widths 5 + 3 + 4, then 2 spare columns; one line of the frame height
    EXPECT_EQ(text->w, 14);
    EXPECT_EQ(text->h, 3);
    EXPECT_EQ(RowMask(*text, 0), ".###########..");  // the strip's top-left pixel is the key
    EXPECT_EQ(RowMask(*text, 1), "############..");
    EXPECT_EQ(Pixel(*text, 0, 1), WHITE);
    EXPECT_EQ(text->flags, TRANS_COLOR);

    font.Strip()->SetFrame(1);
    auto red = font.RenderText(u"A", 100);
    EXPECT_EQ(Pixel(*red, 2, 1), RED);
}

TEST_F(FontTest, WrapsAtTheLastSpaceThatFitsOrBetweenCharacters) {
    Font font;
    BuildStandard(font);
    struct Case {
        const char16_t *text;
        int maxWidth;
        std::vector<std::string> lines;  // row 1 of each line
    } cases[] = {
        // A 5, space 3, A 5 passes 10: the space becomes the break and draws nothing
        {u"A AB", 10, {"#####......", "#########.."}},
        {u"AB AB", 10, {"#########..", "#########.."}},
        // no space: the word breaks before the character that passes the width
        {u"ABAB", 10, {"#########..", "#########.."}},
        {u"A\nB", 100, {"#####..", "####..."}},
        // a glyph wider than the width, and widths of 0 or less: one character a line
        {u"AA", 3, {"#####..", "#####.."}},
        {u"AB", 0, {"#####..", "####..."}},
        {u"AB", -5, {"#####..", "####..."}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.maxWidth << " " << WideToNarrow(std::u16string_view(c.text)));
        auto text = font.RenderText(c.text, c.maxWidth);
        ASSERT_NE(text, nullptr);
        ASSERT_EQ(text->h, 3 * static_cast<int>(c.lines.size()));
        for (size_t n = 0; n < c.lines.size(); ++n) EXPECT_EQ(RowMask(*text, 3 * static_cast<int>(n) + 1), c.lines[n]) << n;
    }
}

TEST_F(FontTest, CentresAndJustifiesLines) {
    Font font;
    BuildStandard(font);
    // "A A" of width 13 is wider than "B" (4): centred, B starts at (13 - 4) / 2
    auto centred = font.RenderText(u"A A\nB", 100, 0, 0, 0, Font::ALIGN_CENTRE);
    EXPECT_EQ(RowMask(*centred, 4), "....####.......");

    // "A A A AB" at 20: "A A" (13, one space) is soft-wrapped and stretched to 20; the last
    // line is not stretched; the image is the width + 1 + 2 wide
    auto full = font.RenderText(u"A A A AB", 20, 0, 0, 0, Font::ALIGN_FULL);
    EXPECT_EQ(full->w, 23);
    EXPECT_EQ(RowMask(*full, 1), "#####..........#####...");
    EXPECT_EQ(RowMask(*full, 4), "#####...#########......");

    // hard-ended lines hold spaces but are never stretched (no division by their count)
    auto hard = font.RenderText(u"A A\nA A", 20, 0, 0, 0, Font::ALIGN_FULL);
    EXPECT_EQ(RowMask(*hard, 1), "#####...#####..........");
    EXPECT_EQ(RowMask(*hard, 4), "#####...#####..........");
    // a soft break given in the text, on a line without spaces
    auto soft = font.RenderText(u"AB\rA", 20, 0, 0, 0, Font::ALIGN_FULL);
    EXPECT_EQ(RowMask(*soft, 1), "#########..............");

    // "1 1 1" (9 wide, two spaces) stretched by 3 to 12: 150 hundredths a space, the
    // half pixel of the first carried over to the second
    auto shared = font.RenderText(u"1 1 1 AB", 12, 0, 0, 0, Font::ALIGN_FULL);
    EXPECT_EQ(RowMask(*shared, 1), "#....#.....#...");
}

TEST_F(FontTest, CharactersWithoutGlyphsAndCharDist) {
    Font font;
    BuildStandard(font);
    // codes above 255 have no glyph, whatever their low byte ('A' is 0x41)
    auto wide = font.RenderText(u"\u0141\u0141A", 100);
    EXPECT_EQ(wide->w, 7);
    EXPECT_EQ(RowMask(*wide, 1), "#####..");
    auto unknown = font.RenderText(u"AzA", 100);
    EXPECT_EQ(unknown->w, 12);

    // CharDist adds pixels after each glyph, also after those without one
    font.charDist = 2;
    auto spaced = font.RenderText(u"AzA", 100);
    EXPECT_EQ(RowMask(*spaced, 1), "#####....#####..");
    font.charDist = -2;
    auto tight = font.RenderText(u"AB", 100);
    EXPECT_EQ(RowMask(*tight, 1), "#######..");
    // the empty text is a blank image of one line
    auto empty = font.RenderText(u"", 100);
    EXPECT_EQ(empty->h, 3);
}

TEST_F(FontTest, LineStepAndTheLastLineStayInsideTheImage) {
    Font font;
    BuildStandard(font);
    auto stepped = font.RenderText(u"A\nA\nA", 100, 0, 0, 0, 0, 2);
    ASSERT_EQ(stepped->h, 15);
    EXPECT_EQ(RowMask(*stepped, 10 + 2), "#####..");
    EXPECT_EQ(RowMask(*stepped, 14), ".......");
    // a step shorter than the glyphs: lines overlap and the last one is cut at the bottom
    auto squeezed = font.RenderText(u"A\nB", 100, 0, 0, 0, 0, -2);
    ASSERT_EQ(squeezed->h, 2);
    EXPECT_EQ(RowMask(*squeezed, 1), "#####..");
}

TEST_F(FontTest, ColoursAndBackgroundModes) {
    Font font;
    BuildStandard(font);
    auto coloured = font.RenderText(u"A", 100, 1, 0x00FF0000);  // blue in 0x00BBGGRR
    EXPECT_EQ(Pixel(*coloured, 1, 1), 0x001F);
    font.doColor = 1;
    font.color = 0x07E0;
    auto forced = font.RenderText(u"A", 100, 1, 0x000000FF);
    EXPECT_EQ(Pixel(*forced, 1, 1), 0x07E0);
    font.doColor = 0;

    struct Case {
        int mode;
        uint16_t background;
        bool alpha;
    } cases[] = {{Font::NORMAL, COLOR_KEY, false}, {Font::LIGHTS, 0, false}, {Font::MAGENTA, COLOR_KEY, false},
                 {Font::ALPHA, COLOR_KEY, true}, {0, 0, false}, {7, 0, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        font.mode = c.mode;
        auto text = font.RenderText(u"A", 100);
        const Image &image = ImageOf(*text);
        EXPECT_EQ(image.pixels[0], c.background);
        EXPECT_EQ(image.pixels[1 * image.width + 1], WHITE);
        ASSERT_EQ(image.HasAlphaPlane(), c.alpha);
        if (c.alpha) {
            // a strip without an alpha plane: glyph pixels are opaque
            EXPECT_EQ(image.alpha[0], 0);
            EXPECT_EQ(image.alpha[1 * image.width + 1], ALPHA_OPAQUE);
            EXPECT_EQ(image.alpha[1 * image.width + 6], 0);
        }
    }
}

TEST_F(FontTest, AlphaStripsLendTheirLevels) {
    std::vector<std::string> rows = StripRows({{3, 1}}, 2);
    std::vector<std::vector<uint8_t>> alpha(2, std::vector<uint8_t>(4, 0));
    alpha[0][1] = 255;
    alpha[1][0] = 128;
    alpha[1][1] = 255;
    alpha[1][2] = 64;
    folder.Write("fonts/a.bmp", menu_fixture::PictureBmpWithAlpha(rows, alpha));
    folder.Write("fonts/a.spr", "bmp = \"fonts\\a.bmp\"\nDefFlags = ALPHA_PIXEL\n");
    Font font;
    ASSERT_EQ(font.BuildGlyphs(u"fonts\\a.spr", "A", false), 1);
    font.mode = Font::ALPHA;
    auto text = font.RenderText(u"A", 100);
    const Image &image = ImageOf(*text);
    ASSERT_TRUE(image.HasAlphaPlane());
    EXPECT_EQ(image.width, 5);
    EXPECT_EQ(std::vector<uint8_t>(image.alpha.begin(), image.alpha.begin() + 5), (std::vector<uint8_t>{0, 32, 0, 0, 0}));
    EXPECT_EQ(std::vector<uint8_t>(image.alpha.begin() + 5, image.alpha.end()), (std::vector<uint8_t>{16, 32, 8, 0, 0}));
    EXPECT_EQ(text->flags, ALPHA_PIXEL);
}

TEST_F(FontTest, OutlineStylesAddAMarginAndARing) {
    Font font;
    BuildStandard(font);
    font.mode = Font::NORMAL;
    struct Case {
        int style;
        int useColour;
        uint32_t colour;
        uint16_t ring;
    } cases[] = {{1, 0, 0, 0x0000}, {2, 0, 0, 0xFFFF}, {3, 1, 0x00101010, 0xFFFF}, {3, 1, 0x00FFFFFF, 0x0000},
                 {3, 0, 0, 0x0000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.style);
        auto text = font.RenderText(u"1", 100, c.useColour, c.colour, c.style);
        // glyph 1 wide: 1 + 2 + 4 + 2 wide... (x starts at 2, the line is 3 wide)
        EXPECT_EQ(text->w, 3 + 4 + 2);
        EXPECT_EQ(text->h, 3 + 4);
        EXPECT_NE(Pixel(*text, 2, 3), COLOR_KEY);   // the glyph
        EXPECT_EQ(Pixel(*text, 1, 3), c.ring);      // first ring
        EXPECT_EQ(Pixel(*text, 0, 3), c.ring);      // second ring
        EXPECT_EQ(Pixel(*text, 8, 3), COLOR_KEY);   // beyond both
    }
}

TEST_F(FontTest, LoadReadsTheFontFileAndItsCharacterList) {
    WriteStandardStrip("ALPHA_PIXEL");
    folder.Write("fonts/test.fnt",
                 "Chars = \"fonts\\test.txt\"\nSprite = \"fonts\\t.spr\"\nMode = ALPHA\nDoColor = 1\n"
                 "Color = 0x1234\nCharDist = 1\n");
    folder.Write("fonts/test.txt", "AB1e");
    Font font;
    EXPECT_EQ(font.Load(u"test", false), 1);
    EXPECT_EQ(font.mode, Font::ALPHA);
    EXPECT_EQ(font.doColor, 1);
    EXPECT_EQ(font.color, 0x1234);
    EXPECT_EQ(font.charDist, 1);
    EXPECT_EQ(font.GlyphEntry('e'), 14u << 16 | 17);
    EXPECT_EQ(font.GlyphWidth(' '), 3);

    // a list with more characters than glyphs loads, but says so
    folder.Write("fonts/long.fnt", "Chars = \"fonts\\long.txt\"\nSprite = \"fonts\\t.spr\"\n");
    folder.Write("fonts/long.txt", "AB1eX");
    Font longer;
    EXPECT_EQ(longer.Load(u"long", false), 0);
    EXPECT_EQ(longer.mode, 0);
    longer.Unload();
    EXPECT_EQ(longer.Strip(), nullptr);
    EXPECT_EQ(longer.GlyphEntry('A'), 0u);
    EXPECT_EQ(longer.RenderText(u"A", 10), nullptr);
}

TEST_F(FontTest, MissingPartsAreFatal) {
    WriteStandardStrip();
    folder.Write("fonts/nochars.fnt", "Sprite = \"fonts\\t.spr\"\n");
    folder.Write("fonts/emptychars.fnt", "Chars = \"\"\nSprite = \"fonts\\t.spr\"\n");
    folder.Write("fonts/lostchars.fnt", "Chars = \"fonts\\gone.txt\"\nSprite = \"fonts\\t.spr\"\n");
    folder.Write("fonts/nosprite.fnt", "Chars = \"fonts\\c.txt\"\nSprite = \"fonts\\gone.spr\"\n");
    folder.Write("fonts/c.txt", "AB");
    struct Case {
        const char16_t *font;
        const char16_t *named;
    } cases[] = {{u"absent", u"fonts/absent.fnt"},
                 {u"nochars", u"fonts/nochars.fnt"},
                 {u"emptychars", u"fonts/emptychars.fnt"},
                 {u"lostchars", u"fonts\\gone.txt"},
                 {u"nosprite", u"fonts\\gone.spr"}};
    for (const Case &c : cases) {
        Font font;
        try {
            font.Load(c.font, false);
            ADD_FAILURE() << "loaded";
        } catch (const FatalExit &e) {
            EXPECT_EQ(e.code, 0);
            EXPECT_NE(e.text.find(c.named), std::u16string::npos);
        }
    }
}

// An empty character list is the font's fatal report whether it comes loose or from the
// archive (where an empty entry once loaded as a list of no characters: a font without glyphs).
TEST_F(FontTest, AnEmptyCharacterListIsFatalFromEitherSource) {
    WriteStandardStrip();
    folder.Write("fonts/looseempty.fnt", "Chars = \"fonts\\looseempty.txt\"\nSprite = \"fonts\\t.spr\"\n");
    folder.Write("fonts/zipempty.fnt", "Chars = \"fonts\\zipempty.txt\"\nSprite = \"fonts\\t.spr\"\n");
    folder.Write("fonts/zerofirst.fnt", "Chars = \"fonts\\zerofirst.txt\"\nSprite = \"fonts\\t.spr\"\n");
    folder.Write("fonts/looseempty.txt", "");
    folder.Write("fonts/zerofirst.txt", std::string("\0AB", 3));
    folder.Write("fonts/onlybreak.fnt", "Chars = \"fonts\\onlybreak.txt\"\nSprite = \"fonts\\t.spr\"\n");
    folder.Write("fonts/onlybreak.txt", "\r\n");
    // The archive is made by Info-ZIP's zip, then the engine's services start again to mount it.
    folder.Write("packed/fonts/zipempty.txt", "");
    const std::string command =
        "cd '" + (folder.Root() / "packed").string() + "' && zip -q -X ../data.zip fonts/zipempty.txt";
    ASSERT_EQ(std::system(command.c_str()), 0);
    TearDown();
    SetUp();

    for (const char16_t *name : {u"looseempty", u"zipempty", u"zerofirst", u"onlybreak"}) {
        SCOPED_TRACE(WideToNarrow(name));
        Font font;
        try {
            font.Load(name, false);
            ADD_FAILURE() << "loaded";
        } catch (const FatalExit &e) {
            EXPECT_EQ(e.code, 0);
            EXPECT_NE(e.text.find(u"Failed to open file:\nfonts\\" + std::u16string(name) + u".txt"), std::u16string::npos)
                << WideToNarrow(e.text);
        }
    }
}

TEST_F(FontTest, AGlyphStripShorterThanItsCharacterListIsTold) {
    WriteStandardStrip();
    folder.Write("fonts/long.fnt", "Chars = \"fonts\\long.txt\"\nSprite = \"fonts\\t.spr\"\n");
    folder.Write("fonts/long.txt", "AB1eX");
    testsupport::DebugLines debug;
    Font font;
    EXPECT_EQ(font.Load(u"long", false), 0);
    EXPECT_EQ(debug.lines, std::vector<std::string>{
                               "Refused fonts/long.fnt: the glyph strip holds fewer glyphs than the character list names\n"});
}

// A list file that ends with a line break, as editors save it, lists only the characters
// before it: the font is whole and nothing is told. A line break inside the list is one of
// its characters and takes a glyph.
TEST_F(FontTest, TheLineBreakEndingACharacterListIsNoCharacter) {
    WriteStandardStrip();
    folder.Write("fonts/one.bmp", menu_fixture::PictureBmp({".", "#"}));
    folder.Write("fonts/one.spr", "bmp = \"fonts\\one.bmp\"\n");
    struct Case {
        const char *list;
        const char *sprite;
        int loaded;
        const char *told;  // the reason, or null for no debug line
    } cases[] = {
        {"AB1e\n", "t", 1, nullptr},
        {"AB1e\r\n", "t", 1, nullptr},
        {"AB1e\n\n", "t", 1, nullptr},
        {"AB\n1e", "t", 0, "the glyph strip holds fewer glyphs than the character list names"},
        {"AB1e\n", "one", 0, "the glyph strip is narrower than 2 pixels"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.list);
        folder.Write("fonts/lines.fnt",
                     std::string("Chars = \"fonts\\lines.txt\"\nSprite = \"fonts\\") + c.sprite + ".spr\"\n");
        folder.Write("fonts/lines.txt", c.list);
        testsupport::DebugLines debug;
        Font font;
        EXPECT_EQ(font.Load(u"lines", false), c.loaded);
        if (c.told)
            EXPECT_EQ(debug.lines, std::vector<std::string>{std::string("Refused fonts/lines.fnt: ") + c.told + "\n"});
        else
            EXPECT_TRUE(debug.lines.empty()) << debug.lines[0];
        if (c.loaded) {
            EXPECT_EQ(font.GlyphEntry('e'), 14u << 16 | 17);
            EXPECT_EQ(font.GlyphEntry('\n'), 0u);
        }
    }
}
