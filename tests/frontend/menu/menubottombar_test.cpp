/*
 * Drives the menu's bottom bar tick by tick and checks where its sprites stand, how long a
 * transition takes and who owns its layers. SetState starts a transition and sets the button
 * frames, Tick carries it through the pause and the movements, and Motion reports IDLE when it is
 * over. The fixture writes the pictures and loads the font before a bar is initialised. Position
 * tests need no stack; others put the layers into a LayerStack to check ownership and, in one
 * test, the drawn pixels.
 */
#include "frontend/menu/menubottombar.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/random.h"
#include "engine/layers/layerstack.h"
#include "engine/sprite/spriteanim.h"
#include "engine/sprite/spritelayer.h"
#include "engine/ui/font.h"
#include "frontend/menu/slidewipelayer.h"
#include "support/menufixture.h"

using namespace engine;
using frontend::MenuBottomBar;

namespace {

constexpr int W = 480, H = 640;
// The expected tick counts follow from these sizes: the bar travels BAR_H rows, and the longer way
// of the Next button, NEXT_W columns, decides how long the slide lasts.
constexpr int BAR_H = 40, EXIT_W = 60, NEXT_W = 100, BUTTON_H = 30;

class MenuBottomBarTest : public menu_fixture::MenuFolderTest {
protected:
    void SetUp() override {
        MenuFolderTest::SetUp();
        using menu_fixture::FramesBmp;
        folder.Write("ui/fade.bmp", FramesBmp(W, H, 1, "k"));
        folder.Write("ui/fade.spr", "bmp = \"fade.bmp\"\n");
        folder.Write("ui/menu_bottom.bmp", FramesBmp(W, BAR_H, 1, "b"));
        folder.Write("ui/menu_bottom.spr", "bmp = \"menu_bottom.bmp\"\n");
        // Seven frames cover the frame numbers up to 5 that the tests pass to SetState. Stripes in
        // the .spr text has the same value as BUTTON_H.
        folder.Write("ui/exit_btn.bmp", FramesBmp(EXIT_W, BUTTON_H, 7));
        folder.Write("ui/exit_btn.spr", "bmp = \"exit_btn.bmp\"\nStripes = 30\n");
        folder.Write("ui/next_btn.bmp", FramesBmp(NEXT_W, BUTTON_H, 7));
        folder.Write("ui/next_btn.spr", "bmp = \"next_btn.bmp\"\nStripes = 30\n");
        folder.Write("controls/wipe.bmp", FramesBmp(W, 4, 1, "#"));
        folder.Write("controls/wipe.spr", "bmp = \"wipe.bmp\"\nDefFlags = ALPHA_LAYER\n");
        // A failed ASSERT in SetUp makes the test framework skip the test body, so no bar is built
        // over a font that did not load.
        ASSERT_EQ(font.Load(u"font1", false), 1);
    }
    // The font's strip goes back to the caches before they close.
    void TearDown() override {
        font.Unload();
        MenuFolderTest::TearDown();
    }

    // Ticks until the bar is idle again; -1 when it never is.
    static int TicksUntilIdle(MenuBottomBar &bar, int limit = 1000) {
        // Ticks before it looks, so the tick that ends a transition is counted and a bar already
        // idle gives 1, not 0. The limit turns a bar that keeps moving into a failed check instead
        // of a hang.
        for (int n = 1; n <= limit; ++n) {
            bar.Tick();
            if (bar.Motion() == MenuBottomBar::IDLE) return n;
        }
        return -1;
    }

    // Bars receive a pointer to this font. They are locals of the test bodies, so they are gone
    // before TearDown unloads it.
    Font font;
};

}  // namespace

TEST_F(MenuBottomBarTest, StartsClosedWithEverythingOffTheScreen) {
    MenuBottomBar bar;
    // The fourth argument comes back as AreaHeight; the two after it are the button step and the
    // bar step in pixels per tick.
    bar.Init(&font, W, H, 300, 16, 8, 8, 16);
    EXPECT_FALSE(bar.IsOpen());
    EXPECT_EQ(bar.Motion(), MenuBottomBar::IDLE);
    EXPECT_EQ(bar.Delay(), 32);
    // The parts wait just past an edge: the bar at row 640, Exit at column -60, its own width, and
    // Next at column 480. Exit already stands on its final row, since the buttons slide sideways.
    EXPECT_EQ(bar.BarSprite()->y, H);
    EXPECT_EQ(bar.ExitButton()->x, -EXIT_W);
    EXPECT_EQ(bar.ExitButton()->y, H - BUTTON_H);
    EXPECT_EQ(bar.NextButton()->x, W);
    EXPECT_EQ(bar.ScanLine()->y, H * 5 / 4);
    EXPECT_EQ(bar.ScanLine()->level, 15);
    EXPECT_EQ(bar.TopLayer()->Level(), 0);
    EXPECT_EQ(bar.TopFade()->level, 0) << "the fade follows the top layer's level";
    EXPECT_EQ(bar.MiniTextSprite(), nullptr);
    EXPECT_EQ(bar.AreaHeight(), 300);
}

// Open: 8 ticks of pause, the bar's rise, then the buttons' slide (the wider button sets
// the count). Close from open: the Next button's slide, the bar's drop, 16 ticks of pause
// and the tick that ends it. Steps of 0 or less take the defaults (16 and 8).
TEST_F(MenuBottomBarTest, OpenAndCloseTakeTheirTickCounts) {
    // A movement's ticks are its distance divided by the step, rounded up. Steps 16 and 8 give 100
    // / 16 = 7 for the buttons and 40 / 8 = 5 for the bar; steps 7 and 3 give 15 and 14.
    struct Case {
        int buttonStep, barStep;
        int openTicks, closeTicks;
    } cases[] = {
        {16, 8, 8 + 5 + 7, 7 + 5 + 17},
        {7, 3, 8 + 14 + 15, 15 + 14 + 17},
        {1000, 1000, 8 + 1 + 1, 1 + 1 + 17},
        {0, -9999, 8 + 5 + 7, 7 + 5 + 17},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.buttonStep << " / " << c.barStep);
        MenuBottomBar bar;
        bar.Init(&font, W, H, 300, c.buttonStep, c.barStep, 8, 16);
        bar.SetState(MenuBottomBar::OPENING, 2, 5);
        EXPECT_EQ(TicksUntilIdle(bar), c.openTicks);
        EXPECT_TRUE(bar.IsOpen());
        // The rest positions are exact even where the steps do not divide the distance: seven
        // steps of 16 make 112 for a way of 100, so the last one is cut short.
        EXPECT_EQ(bar.ExitButton()->x, 0);
        EXPECT_EQ(bar.NextButton()->x, W - NEXT_W);
        EXPECT_EQ(bar.BarSprite()->y, H - BAR_H);
        EXPECT_EQ(bar.ExitButton()->frame, 2);
        EXPECT_EQ(bar.NextButton()->frame, 5);

        bar.SetState(MenuBottomBar::CLOSING, 1, -1);
        // Has to be read before the next tick. Nothing is drawn in this test, so the tick count
        // below also shows that a close finishes without waiting for a draw.
        EXPECT_EQ(bar.Wipe()->Capture(), 2) << "a close from open arms the wipe";
        EXPECT_EQ(TicksUntilIdle(bar), c.closeTicks);
        EXPECT_FALSE(bar.IsOpen());
        EXPECT_EQ(bar.ExitButton()->x, -EXIT_W);
        EXPECT_EQ(bar.NextButton()->x, W);
        EXPECT_EQ(bar.BarSprite()->y, H);
        EXPECT_EQ(bar.ExitButton()->frame, 1);
        EXPECT_EQ(bar.NextButton()->frame, 5) << "-1 keeps the frame";
    }
}

TEST_F(MenuBottomBarTest, PausesHoldTheBarStill) {
    MenuBottomBar bar;
    bar.Init(&font, W, H, 300, 16, 8, 8, 16);
    bar.SetState(MenuBottomBar::OPENING, -1, -1);
    for (int i = 0; i < 8; ++i) {
        bar.Tick();
        EXPECT_EQ(bar.BarSprite()->y, H) << i;
    }
    // The ninth tick is the first to move the bar, from 640 to 632. It arrives on tick 13, and the
    // buttons set off after that.
    bar.Tick();
    EXPECT_EQ(bar.BarSprite()->y, H - 8);
    EXPECT_EQ(bar.ExitButton()->x, -EXIT_W) << "the buttons wait for the bar";
}

TEST_F(MenuBottomBarTest, ClosingWhileClosedRunsOnlyThePauseAndArmsNoWipe) {
    MenuBottomBar bar;
    bar.Init(&font, W, H, 300, 16, 8, 8, 16);
    // With the bar and buttons already outside, 16 pause ticks and the ending tick are what is
    // left of a close. The frames are still taken over.
    bar.SetState(MenuBottomBar::CLOSING, 3, 4);
    EXPECT_EQ(bar.Wipe()->Capture(), 0);
    EXPECT_EQ(TicksUntilIdle(bar), 17);
    EXPECT_EQ(bar.ExitButton()->frame, 3);
    EXPECT_EQ(bar.NextButton()->frame, 4);
}

TEST_F(MenuBottomBarTest, HitTestsCoverTheButtonRectangles) {
    MenuBottomBar bar;
    bar.Init(&font, W, H, 300, 16, 8, 8, 16);
    bar.SetState(MenuBottomBar::OPENING, -1, -1);
    // The rectangles below hold for buttons at rest; a result of -1 would stop the test here.
    ASSERT_GT(TicksUntilIdle(bar), 0);
    // The edges are half open: Exit takes columns 0 to 59 and Next columns 380 to 479, both on
    // rows 610 to 639. The points pair pixels just inside with pixels just outside, and the gap
    // between the buttons hits neither.
    struct Case {
        int x, y;
        bool exit, next;
    } cases[] = {
        {0, H - BUTTON_H, true, false},     {EXIT_W - 1, H - 1, true, false},   {EXIT_W, H - 1, false, false},
        {0, H - BUTTON_H - 1, false, false}, {W - NEXT_W, H - BUTTON_H, false, true}, {W - 1, H - 1, false, true},
        {W, H - 1, false, false},           {W - NEXT_W - 1, H - 5, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y);
        EXPECT_EQ(bar.HitExit(c.x, c.y), c.exit);
        EXPECT_EQ(bar.HitNext(c.x, c.y), c.next);
    }
}

TEST_F(MenuBottomBarTest, TheScanLineClimbsTwoPixelsATickAndWrapsAtMinus100) {
    MenuBottomBar bar;
    bar.Init(&font, W, H, 300, 16, 8, 8, 16);
    bar.Tick();
    EXPECT_EQ(bar.ScanLine()->y, H * 5 / 4 - 2);
    int ticks = 1;
    // The climb from 800 to -98 takes 449 ticks at 2 pixels each; the cap ends the loop if the
    // line stalls.
    while (bar.ScanLine()->y > -98 && ticks < 2000) {
        bar.Tick();
        ++ticks;
    }
    EXPECT_EQ(bar.ScanLine()->y, -98);
    bar.Tick();
    // The restart is at 640, not at the 800 that Init sets, so later climbs are 80 ticks shorter
    // than the first.
    EXPECT_EQ(bar.ScanLine()->y, H) << "-100 restarts at the bottom";
}

TEST_F(MenuBottomBarTest, TheRandomTextNeverPassesOneHundredFiftyOneCharacters) {
    SeedRand(5);
    MenuBottomBar bar;
    bar.Init(&font, W, H, 300, 16, 8, 8, 16);
    // Declared after the bar, so it is destroyed first while it still holds the bar's mini-text
    // layer. The bar's destructor has to cope with that order.
    LayerStack stack;
    stack.SetSize(W, H);
    stack.AddLayerAt(bar.MiniTextLayer(), 10, 10, 100, 60, 50);
    for (int tick = 1; tick <= 151; ++tick) {
        bar.Tick();
        // Line breaks and spaces count as characters too, so the length equals the tick number.
        ASSERT_EQ(bar.MiniText().size(), static_cast<size_t>(tick));
    }
    for (char16_t c : bar.MiniText()) {
        const bool allowed = c == u'\n' || c == u' ' || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
        EXPECT_TRUE(allowed) << static_cast<int>(c);
    }
    bar.Tick();
    EXPECT_EQ(bar.MiniText().size(), 1u) << "the 152nd tick starts again";
    ASSERT_NE(bar.MiniTextSprite(), nullptr);
    EXPECT_EQ(bar.MiniTextLayer()->Sprites().Count(), 1) << "one rendered text at a time";
    bar.ClearMiniText();
    // The text already held one character, so without the clear this tick would make it two.
    bar.Tick();
    EXPECT_EQ(bar.MiniText().size(), 1u);
}

TEST_F(MenuBottomBarTest, FreeingTheBarTakesEveryLayerOutOfTheStackAndDeletesIt) {
    LayerStack stack;
    stack.SetSize(W, H);
    {
        MenuBottomBar bar;
        bar.Init(&font, W, H, 300, 16, 8, 8, 16);
        bar.AddLayersTo(stack);
        // AddLayersTo puts in four layers. The mini-text layer is placed separately and makes the
        // fifth.
        stack.AddLayerAt(bar.MiniTextLayer(), 0, 0, 50, 50, 60);
        EXPECT_EQ(stack.Layers().Count(), 5);
        bar.Tick();  // a mini text sprite exists
        // A second Init (a new bar on the next return to the menus) frees the first layers.
        bar.Init(&font, W, H, 300, 16, 8, 8, 16);
        EXPECT_EQ(stack.Layers().Count(), 0);
        bar.AddLayersTo(stack);
        stack.AddLayerAt(bar.MiniTextLayer(), 0, 0, 50, 50, 60);
        // Undoes AddLayersTo and no more; the mini-text layer leaves when the bar is destroyed at
        // the closing brace.
        bar.RemoveLayersFrom(stack);
        EXPECT_EQ(stack.Layers().Count(), 1) << "only the page's mini-text box is left";
    }
    EXPECT_EQ(stack.Layers().Count(), 0) << "the mini-text layer goes with the bar";
}

TEST_F(MenuBottomBarTest, AStackDeletedFirstTakesTheLayersWithIt) {
    MenuBottomBar bar;
    bar.Init(&font, W, H, 300, 16, 8, 8, 16);
    // Held by pointer so that the stack can be destroyed while the bar lives on, the reverse of
    // the test above.
    auto stack = std::make_unique<LayerStack>();
    stack->SetSize(W, H);
    bar.AddLayersTo(*stack);
    stack->AddLayerAt(bar.MiniTextLayer(), 0, 0, 50, 50, 60);
    // The opening is under way when the layers vanish. The 40 ticks further down outlast the 20 an
    // opening takes, so its pause, rise and slide all run with null layers.
    bar.SetState(MenuBottomBar::OPENING, 0, 0);
    bar.Tick();
    stack.reset();
    EXPECT_EQ(bar.ButtonLayer(), nullptr);
    EXPECT_EQ(bar.Wipe(), nullptr);
    EXPECT_EQ(bar.MiniTextLayer(), nullptr);
    EXPECT_EQ(bar.ExitButton(), nullptr);
    EXPECT_FALSE(bar.HitExit(0, H - 1));
    for (int i = 0; i < 40; ++i) bar.Tick();  // nothing left to move
    // Free, and the destructor after it, must not delete again what the stack has deleted.
    bar.Free();
}

// The whole transition through a stack, frame by frame: the close captures the page, the
// bands slide apart while the bar drops, and after the page change the open reveals the new
// page under the rising bar.
TEST_F(MenuBottomBarTest, AClosedAndReopenedBarTearsTheOldPageAndShowsTheNewOne) {
    folder.Write("gfx/red.bmp", menu_fixture::FramesBmp(W, H, 1, "r"));
    folder.Write("gfx/green.bmp", menu_fixture::FramesBmp(W, H, 1, "g"));
    constexpr uint16_t RED = 0xF800, GREEN = 0x07E0, BLUE = 0x001F;
    std::vector<uint16_t> buffer(static_cast<size_t>(W) * H, 0);
    SurfaceDesc s;
    s.yPitch = W * 2;
    s.pixels = reinterpret_cast<uint8_t *>(buffer.data());
    s.clip = {0, 0, W, H};
    const auto at = [&](int x, int y) { return buffer[static_cast<size_t>(y) * W + x]; };

    LayerStack stack;
    stack.SetSize(W, H);
    auto *page = new SpriteLayer;
    stack.AddLayer(page, 10);
    SpriteAnimation *picture = page->AddBitmap(u"gfx\\red.bmp", 0, 0, 0);
    MenuBottomBar bar;
    bar.Init(&font, W, H, 300, 16, 8, 8, 16);
    bar.AddLayersTo(stack);
    // The order matters: Tick moves the sprites, Draw paints the dirt this leaves, and ClearDirt
    // comes last so that the next frame repaints new changes. Clearing before Draw would leave the
    // buffer stale.
    const auto frame = [&] {
        bar.Tick();
        stack.Draw(s);
        stack.ClearDirt();
    };
    stack.InvalidateAll();
    bar.SetState(MenuBottomBar::OPENING, 0, 0);
    for (int i = 0; i < 100 && bar.Motion() != MenuBottomBar::IDLE; ++i) frame();
    ASSERT_TRUE(bar.IsOpen());
    EXPECT_EQ(at(240, 300), RED);
    // Column 240 lies between the open buttons (Exit ends at 59, Next begins at 380), so the bar
    // itself shows there.
    EXPECT_EQ(at(240, H - 1), BLUE) << "the bar is up";

    bar.SetState(MenuBottomBar::CLOSING, 1, 1);
    frame();  // the buttons move, and the wipe takes the picture at this draw
    ASSERT_TRUE(bar.Wipe()->Active());
    // Picture is laid out like the buffer, row * W + column. It has to be taken while the old page
    // is on show, since the page is swapped before the next opening.
    EXPECT_EQ(bar.Wipe()->Picture()[300 * W + 240], RED);
    std::vector<std::vector<uint16_t>> frames;
    for (int i = 0; i < 6; ++i) {
        frame();
        frames.push_back(buffer);
    }
    for (size_t i = 1; i < frames.size(); ++i) EXPECT_NE(frames[i], frames[i - 1]) << "the wipe moves every tick";
    // Six steps of 16 pixels: band 0 (rows 0 to 15) went left, band 1 right.
    EXPECT_EQ(at(W - 1, 0), 0);
    EXPECT_EQ(at(0, 20), 0);
    EXPECT_EQ(at(240, 300), RED) << "the middle of the picture is still there";
    EXPECT_EQ(bar.ScanLine()->y, H * 5 / 4) << "no scan line over the torn picture";

    for (int i = 0; i < 100 && bar.Motion() != MenuBottomBar::IDLE; ++i) frame();
    ASSERT_FALSE(bar.IsOpen());
    EXPECT_FALSE(bar.Wipe()->Active());
    // The page machine changes the page while the bar is closed.
    page->Remove(picture);
    page->AddBitmap(u"gfx\\green.bmp", 0, 0, 0);
    bar.SetState(MenuBottomBar::OPENING, -1, -1);
    // This tick falls in the opening pause, so the bar is still off the screen. The right edge,
    // which read 0 during the wipe, must be repainted as well.
    frame();
    EXPECT_EQ(at(240, 300), GREEN) << "the stopped wipe shows the new page";
    EXPECT_EQ(at(W - 1, 0), GREEN);
    for (int i = 0; i < 100 && bar.Motion() != MenuBottomBar::IDLE; ++i) frame();
    EXPECT_TRUE(bar.IsOpen());
    EXPECT_EQ(at(240, H - 1), BLUE);
    bar.RemoveLayersFrom(stack);
}

TEST(MenuBarSteps, StepsOfZeroOrLessTakeWorkingValues) {
    using frontend::CheckBarSteps;
    using frontend::DEFAULT_BAR_STEPS;
    const auto a = CheckBarSteps({5, 6, 7, 8});
    EXPECT_EQ(a.buttonStep, 5);
    EXPECT_EQ(a.barStep, 6);
    EXPECT_EQ(a.wipeShift, 7);
    EXPECT_EQ(a.bandHeight, 8);
    // Mixes zeros with negatives: zero counts as unusable too, and a replaced field takes its own
    // default.
    const auto b = CheckBarSteps({0, -1, -9999, 0});
    EXPECT_EQ(b.buttonStep, DEFAULT_BAR_STEPS.buttonStep);
    EXPECT_EQ(b.barStep, DEFAULT_BAR_STEPS.barStep);
    EXPECT_EQ(b.wipeShift, DEFAULT_BAR_STEPS.wipeShift);
    EXPECT_EQ(b.bandHeight, DEFAULT_BAR_STEPS.bandHeight);
    // A step of zero would leave the sprites short of their rest positions for good, so the
    // replacements themselves must be above zero.
    EXPECT_GT(DEFAULT_BAR_STEPS.buttonStep, 0);
    EXPECT_GT(DEFAULT_BAR_STEPS.barStep, 0);
}
