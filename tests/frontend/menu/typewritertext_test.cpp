/*
 * Steps a label that types its text one character at a time and compares its sprite with the
 * picture the font renders for the expected text. Init shows the full text, Restart blanks it and
 * sets the count back to its start, and from there Step raises the count that decides how many
 * characters are seen. Shows does the comparison for the tests. The fixture owns the font and the
 * sprite layer which the labels use, so a label that stays in the layer is deleted in TearDown.
 */
#include "frontend/menu/typewritertext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/textutil.h"
#include "engine/image/image.h"
#include "engine/sprite/spriteanim.h"
#include "engine/sprite/spritelayer.h"
#include "engine/ui/font.h"
#include "support/menufixture.h"

using namespace engine;
using frontend::TypewriterText;

namespace {

class TypewriterTextTest : public menu_fixture::MenuFolderTest {
protected:
    void SetUp() override {
        // The base class goes first because the font is loaded from what it sets up. A failed load
        // is fatal here, and the test body is then not run.
        MenuFolderTest::SetUp();
        ASSERT_EQ(font.Load(u"font1", false), 1);
    }
    // The font's strip and the labels go back to the caches before they close.
    void TearDown() override {
        // Sprites go before the font, and both before the base class tears down: the reverse of
        // the order in SetUp.
        layer.DeleteAll();
        font.Unload();
        MenuFolderTest::TearDown();
    }

    // The label's sprite shows exactly text as the font renders it at wrap.
    ::testing::AssertionResult Shows(const TypewriterText &t, std::u16string_view text, int wrap) const {
        // The expected picture is rendered afresh with the same font and wrap, so the tests need
        // no stored images. Size is compared along with the pixels, since two pictures of
        // different shape can hold the same number of them.
        const SpriteAnimation *s = t.Sprite();
        if (!s) return ::testing::AssertionFailure() << "no sprite";
        const auto expected = font.RenderText(text, wrap);
        const Image &a = *s->GetImage(), &b = *expected->GetImage();
        if (a.width != b.width || a.height != b.height || a.pixels != b.pixels)
            return ::testing::AssertionFailure() << "shows a " << a.width << "x" << a.height << " picture, \""
                                                 << WideToNarrow(text) << "\" is " << b.width << "x" << b.height;
        if (s->x != t.X() || s->y != t.Y() || static_cast<int>(s->z) != t.Z())
            return ::testing::AssertionFailure() << "not at the label's place";
        return ::testing::AssertionSuccess();
    }

    Font font;
    SpriteLayer layer;
};

}  // namespace

TEST_F(TypewriterTextTest, InitShowsTheWholeTextUntilTheFirstRestart) {
    TypewriterText t;
    t.Init(10, 20, 3, "Profile", -5, &layer, &font, 200);
    EXPECT_TRUE(Shows(t, u"Profile", 200));
    EXPECT_EQ(layer.Sprites().Count(), 1);
    EXPECT_EQ(t.Count(), -5);
    EXPECT_EQ(t.Start(), -5);
    // The limit is 30 counts for each character, 210 for the seven letters here.
    EXPECT_EQ(t.Limit(), 30 * 7);
    t.Restart();
    // A blank label is the picture of one space, so the sprite stays in the layer while nothing
    // can be read.
    EXPECT_TRUE(Shows(t, u" ", 1000));
    EXPECT_EQ(layer.Sprites().Count(), 1) << "the old sprite is replaced, not kept";
}

// After k steps from a restart the count is start + k (up to the limit): a count of 0 or
// less shows a blank, a count up to the length that many characters, beyond it the whole
// text.
TEST_F(TypewriterTextTest, TypesOneCharacterPerStepAfterItsStartDelay) {
    const std::string longText(1023, 'q');  // longer than the label buffer of old
    struct Case {
        const char *what;
        std::string text;
        int start;
        int wrap;
        // The step numbers must rise within a case, because the loop below can step forward only.
        // With start -5 and "abc", 6 steps give a count of 1 and one character, 8 steps give 3,
        // and 9 steps give 4, which still shows three.
        std::vector<std::pair<int, int>> checks;  // (steps so far, characters shown; -1 blank)
    } cases[] = {
        {"start 0", "Profile", 0, 200, {{1, 1}, {2, 2}, {6, 6}, {7, 7}, {8, 7}, {40, 7}}},
        {"start -5 waits five steps", "abc", -5, 200, {{1, -1}, {5, -1}, {6, 1}, {8, 3}, {9, 3}}},
        {"start -10", "Exit", -10, 200, {{10, -1}, {11, 1}, {14, 4}}},
        {"wrapped at 15 pixels", "abc def ghi", 0, 15, {{3, 3}, {5, 5}, {11, 11}, {12, 11}}},
        {"1023 characters", longText, 0, 480, {{1, 1}, {512, 512}, {1023, 1023}, {1100, 1023}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TypewriterText t;
        t.Init(4, 5, 6, c.text, c.start, &layer, &font, c.wrap);
        t.Restart();
        const std::u16string wide = NarrowToWide(c.text);
        int steps = 0;
        for (const auto &[at, shown] : c.checks) {
            while (steps < at) {
                t.Step();
                ++steps;
            }
            SCOPED_TRACE(steps);
            // No case here reaches its limit; TheCountStopsAtItsLimit does that.
            EXPECT_EQ(t.Count(), std::min(c.start + steps, t.Limit()));
            if (shown < 0) EXPECT_TRUE(Shows(t, u" ", c.wrap));
            else EXPECT_TRUE(Shows(t, std::u16string_view(wide).substr(0, static_cast<size_t>(shown)), c.wrap));
        }
        EXPECT_EQ(layer.Sprites().Count(), 1);
        // The layer is shared by the cases, so the label is taken out to let the next case count
        // one sprite again.
        t.Remove();
    }
}

TEST_F(TypewriterTextTest, AWrappedLabelGrowsDownAsItTypes) {
    TypewriterText t;
    t.Init(0, 0, 0, "abc def ghi", 0, &layer, &font, 15);
    t.Restart();
    for (int i = 0; i < 3; ++i) t.Step();
    EXPECT_EQ(t.Sprite()->h, menu_fixture::TEST_FONT_HEIGHT);
    // Eleven steps in all now, the full length of the text, which wraps at 15 pixels into one word
    // a line.
    for (int i = 0; i < 8; ++i) t.Step();
    EXPECT_EQ(t.Sprite()->h, 3 * menu_fixture::TEST_FONT_HEIGHT) << "three lines";
}

TEST_F(TypewriterTextTest, TheCountStopsAtItsLimit) {
    TypewriterText t;
    t.Init(0, 0, 0, "ab", 0, &layer, &font, 100);
    // The count runs without a Restart too. Two characters give a limit of 2 * 30 = 60, well below
    // the 100 steps.
    for (int i = 0; i < 100; ++i) t.Step();
    EXPECT_EQ(t.Count(), 60);
}

TEST_F(TypewriterTextTest, RestartMidWayBlanksAtOnceAndTypesAgain) {
    TypewriterText t;
    t.Init(0, 0, 0, "Profile", -2, &layer, &font, 200);
    t.Restart();
    // Five steps from -2 give a count of 3, hence "Pro"; three steps after the second restart give
    // 1, hence "P".
    for (int i = 0; i < 5; ++i) t.Step();
    EXPECT_TRUE(Shows(t, u"Pro", 200));
    t.Restart();
    EXPECT_TRUE(Shows(t, u" ", 1000));
    EXPECT_EQ(t.Count(), -2);
    for (int i = 0; i < 3; ++i) t.Step();
    EXPECT_TRUE(Shows(t, u"P", 200));
}

TEST_F(TypewriterTextTest, RemoveTakesTheSpriteOutAndLaterCallsAreHarmless) {
    TypewriterText t;
    t.Init(0, 0, 0, "Exit", 0, &layer, &font, 200);
    t.Remove();
    EXPECT_EQ(t.Sprite(), nullptr);
    EXPECT_EQ(layer.Sprites().Count(), 0);
    t.Remove();
    t.Restart();  // no sprite: only the count goes back
    EXPECT_EQ(t.Sprite(), nullptr);
    EXPECT_EQ(t.Count(), 0);

    // This label has had no Init, so it has neither layer nor font to work with, and both calls
    // must cope with that.
    TypewriterText unset;
    unset.Restart();
    unset.Remove();
    EXPECT_EQ(unset.Sprite(), nullptr);
}
