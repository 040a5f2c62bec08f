#include "lib/fontgenerator.h"

#include <gtest/gtest.h>

#include "engine/ui/font.h"
#include "engine/image/image.h"
#include "engine/sprite/spriteanim.h"
#include "support/menufixture.h"

using namespace tools;

namespace {

class FontGeneratorTest : public menu_fixture::EngineFolderTest {};

}  // namespace

// Every font of the data set, written into the program folder, loads through the game's
// font loader with one glyph per character, each as wide as the generator's own cut says.
TEST_F(FontGeneratorTest, EveryDatasetFontLoadsWithAllItsGlyphs) {
    ASSERT_TRUE(GenerateFonts(folder.Root()));
    const std::string chars = FontCharacters();
    ASSERT_EQ(chars.size(), 94u);
    for (const FontStyle &style : DatasetFonts()) {
        SCOPED_TRACE(style.name);
        int frameHeight = 0;
        const BmpPicture strip = GenerateFontStrip(style, frameHeight);
        const std::vector<int> widths = CutStripGlyphs(strip);
        ASSERT_EQ(widths.size(), chars.size());

        engine::Font font;
        const std::string name = style.name;
        ASSERT_EQ(font.Load(std::u16string(name.begin(), name.end()), false), 1);
        EXPECT_EQ(font.mode, style.alpha ? engine::Font::ALPHA : engine::Font::NORMAL);
        EXPECT_EQ(font.KeyColour(), engine::COLOR_KEY);
        for (size_t i = 0; i < chars.size(); ++i) EXPECT_EQ(font.GlyphWidth(chars[i]), widths[i]) << chars[i];
        EXPECT_EQ(font.GlyphWidth(' '), font.GlyphWidth('e'));
        ASSERT_NE(font.Strip(), nullptr);
        EXPECT_EQ(font.Strip()->h, frameHeight);
        EXPECT_EQ(font.Strip()->Definition()->FrameCount(), 2);

        // the two frames are the two looks of the same glyphs
        font.Strip()->SetFrame(0);
        auto bright = font.RenderText(u"Menu 42", 1000);
        font.Strip()->SetFrame(1);
        auto normal = font.RenderText(u"Menu 42", 1000);
        ASSERT_NE(bright, nullptr);
        EXPECT_EQ(bright->h, frameHeight);
        EXPECT_EQ(bright->w, normal->w);
        EXPECT_NE(bright->GetImage()->pixels, normal->GetImage()->pixels);
        EXPECT_EQ(bright->GetImage()->HasAlphaPlane(), style.alpha);
    }
}

TEST(FontGenerator, DoubledGlyphsKeepTheirColumnsFilled) {
    for (const FontStyle &style : DatasetFonts()) {
        int frameHeight = 0;
        const BmpPicture strip = GenerateFontStrip(style, frameHeight);
        EXPECT_EQ(frameHeight, style.scale == 2 ? 21 : 12) << style.name;
        // the top-left pixel is the key colour that the cut starts from
        EXPECT_EQ(strip.pixels[0] & 0xFFFFFF, 0xFF00FFu);
        EXPECT_EQ(CutStripGlyphs(strip).size(), FontCharacters().size()) << style.name;
    }
    // a strip without separators has no glyph
    BmpPicture solid;
    solid.width = 5;
    solid.height = 2;
    solid.pixels.assign(10, 0xFF123456);
    EXPECT_TRUE(CutStripGlyphs(solid).empty());
}
