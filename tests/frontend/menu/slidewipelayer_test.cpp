/*
 * Checks a wipe that copies the screen into its own picture, slides bands of rows apart in it and
 * draws the result back. The order matters: Arm asks for a capture, the next Draw takes it, and
 * after that Step moves the bands and Draw shows them until Stop. TestScreen supplies a small
 * screen whose pixels carry their own row and column, and Rows turns a picture into strings, so a
 * wrong shift shows up as wrong letters. The wipes put on a LayerStack are made with new and left
 * to the stack to delete.
 */
#include "frontend/menu/slidewipelayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/layers/layerstack.h"
#include "support/blitterreference.h"

using namespace engine;
using frontend::SlideWipeLayer;

namespace {

// An 8 by 14 screen whose pixel at column x is the letter 'a' + x (row in the high byte,
// so no two pixels are alike); '.' is black.
constexpr int W = 8, H = 14;
// The row is stored plus one, so no cell is 0 and black stays distinct from a screen pixel. Column
// 2 of row 0 is 0x0163, an 'a' + 2 with a 1 above it.
uint16_t Cell(int x, int y) { return static_cast<uint16_t>((y + 1) << 8 | ('a' + x)); }

// The low byte gives the letter and the high byte is checked against the row it was found in.
// Bands may move sideways only, so a pixel from another row becomes '?' and spoils the comparison.
std::vector<std::string> Rows(const std::vector<uint16_t> &pixels) {
    std::vector<std::string> rows;
    for (int y = 0; y < H; ++y) {
        std::string row;
        for (int x = 0; x < W; ++x) {
            const uint16_t p = pixels[static_cast<size_t>(y) * W + x];
            row += p == 0 ? '.' : static_cast<char>(p & 0xFF);
            if (p != 0 && (p >> 8) != y + 1) row.back() = '?';  // a pixel moved to another row
        }
        rows.push_back(row);
    }
    return rows;
}

struct TestScreen {
    // The padding is filled with 0x5555, so a write past the eighth column shows when the screens
    // are compared.
    std::vector<uint16_t> pixels = std::vector<uint16_t>(static_cast<size_t>(W + 3) * H);  // 3 pixels of row padding
    TestScreen() {
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W + 3; ++x) pixels[static_cast<size_t>(y) * (W + 3) + x] = x < W ? Cell(x, y) : 0x5555;
    }
    // The pitch is in bytes, 11 pixels of 2 bytes each. The surface points into this object's
    // pixels and must not outlive it.
    SurfaceDesc Surface(const Rect &clip) {
        SurfaceDesc s;
        s.yPitch = (W + 3) * 2;
        s.pixels = reinterpret_cast<uint8_t *>(pixels.data());
        s.clip = clip;
        return s;
    }
};

}  // namespace

// Bands of 2 rows, shift 1 (two pixels): three pairs of bands and two rows that never move.
// Pairs 0 and 1 move from the first step, pair 2 from the second.
TEST(SlideWipeLayer, BandsSlideApartOnAFixture) {
    LayerStack stack;
    stack.SetSize(W, H);
    auto *wipe = new SlideWipeLayer(W, H, 0, 1, 2);
    stack.AddLayer(wipe, 190);
    TestScreen screen;
    const std::vector<uint16_t> before = screen.pixels;

    wipe->Arm();
    // The clip is a single pixel to show that the capture ignores it.
    wipe->Draw(screen.Surface({0, 0, 1, 1}));
    ASSERT_TRUE(wipe->Active());
    EXPECT_EQ(Rows(wipe->Picture())[0], "abcdefgh") << "the whole screen, not just the clip";
    EXPECT_EQ(screen.pixels, before) << "the capture does not write the screen";

    // Two bands of 2 rows make a pair, the upper going left and the lower right by 2 pixels a
    // step, with black behind them. 14 rows hold three such pairs, which leaves rows 12 and 13 in
    // place. At step 3 the first two pairs have moved 6 pixels and the third, one step late, 4.
    const std::vector<std::vector<std::string>> expected = {
        {"cdefgh..", "cdefgh..", "..abcdef", "..abcdef", "cdefgh..", "cdefgh..", "..abcdef", "..abcdef",
         "abcdefgh", "abcdefgh", "abcdefgh", "abcdefgh", "abcdefgh", "abcdefgh"},
        {"efgh....", "efgh....", "....abcd", "....abcd", "efgh....", "efgh....", "....abcd", "....abcd",
         "cdefgh..", "cdefgh..", "..abcdef", "..abcdef", "abcdefgh", "abcdefgh"},
        {"gh......", "gh......", "......ab", "......ab", "gh......", "gh......", "......ab", "......ab",
         "efgh....", "efgh....", "....abcd", "....abcd", "abcdefgh", "abcdefgh"},
    };
    for (size_t step = 0; step < expected.size(); ++step) {
        SCOPED_TRACE(step + 1);
        wipe->Step();
        EXPECT_EQ(wipe->StepCount(), static_cast<int>(step) + 1);
        EXPECT_EQ(wipe->BandStep(), static_cast<int>(step) + 1);
        EXPECT_EQ(Rows(wipe->Picture()), expected[step]);
    }
    EXPECT_EQ(screen.pixels, before) << "the bands move in the wipe's own buffer";

    // Drawn inside the clip only.
    wipe->Draw(screen.Surface({2, 1, 6, 3}));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W + 3; ++x) {
            // Screen rows are 11 pixels long and picture rows 8, so each buffer needs an index of
            // its own.
            const size_t i = static_cast<size_t>(y) * (W + 3) + x;
            const bool inside = x >= 2 && x < 6 && y >= 1 && y < 3;
            const uint16_t want = inside ? wipe->Picture()[static_cast<size_t>(y) * W + x] : before[i];
            ASSERT_EQ(screen.pixels[i], want) << x << ", " << y;
        }

    wipe->Stop(true);
    EXPECT_FALSE(wipe->Active());
    EXPECT_EQ(wipe->StepCount(), 0);
    const std::vector<uint16_t> stopped = screen.pixels;
    wipe->Draw(screen.Surface({0, 0, W, H}));
    EXPECT_EQ(screen.pixels, stopped) << "a stopped wipe draws nothing";
    wipe->Step();
    EXPECT_EQ(wipe->StepCount(), 0) << "nor steps";
}

TEST(SlideWipeLayer, NoStepsBeforeACapture) {
    SlideWipeLayer wipe(W, H, 0, 1, 2);
    wipe.Step();
    EXPECT_EQ(wipe.StepCount(), 0);
    EXPECT_FALSE(wipe.Active());
}

TEST(SlideWipeLayer, ShiftAndBandHeightAreKeptUsable) {
    struct Case {
        int shift, band;
        // The shift counts pairs of pixels, so W / 2 = 4 already clears the 8 columns in one step
        // and 100 is cut to it. Zero and negative values become 1, as a wipe without movement or
        // band height would not get anywhere.
        int wantShift, wantBand;
    } cases[] = {{1, 2, 1, 2}, {100, 2, W / 2, 2}, {0, 0, 1, 1}, {-7, -3, 1, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.shift << " " << c.band);
        LayerStack stack;
        stack.SetSize(W, H);
        auto *wipe = new SlideWipeLayer(W, H, 0, c.shift, c.band);
        stack.AddLayer(wipe, 1);
        EXPECT_EQ(wipe->Shift(), c.wantShift);
        EXPECT_EQ(wipe->BandHeight(), c.wantBand);
        TestScreen screen;
        wipe->Arm();
        wipe->Draw(screen.Surface({0, 0, W, H}));
        // At shift 1 a band needs 4 steps to cross 8 columns. Later pairs start later, and 20
        // steps leave room for that.
        for (int i = 0; i < 20; ++i) wipe->Step();
        // Every pair of the band height has left the screen by now.
        const int moved = H / (2 * c.wantBand) * 2 * c.wantBand;
        const auto rows = Rows(wipe->Picture());
        // A band height of 2 gives 14 / 4 * 4 = 12 moving rows, so the last two are not checked; a
        // height of 1 moves all 14.
        for (int y = 0; y < moved; ++y) EXPECT_EQ(rows[static_cast<size_t>(y)], "........") << y;
    }
}

TEST(SlideWipeLayer, TheCaptureIsLimitedToThePictureAndTheLayer) {
    // A layer smaller than its picture buffer (a stack smaller than the screen) takes only
    // its own rectangle; the rest stays black.
    LayerStack stack;
    stack.SetSize(4, 5);
    auto *wipe = new SlideWipeLayer(W, H, 0, 1, 2);
    stack.AddLayer(wipe, 1);
    TestScreen screen;
    wipe->Arm();
    wipe->Draw(screen.Surface({0, 0, 4, 5}));
    const auto rows = Rows(wipe->Picture());
    EXPECT_EQ(rows[0], "abcd....");
    EXPECT_EQ(rows[4], "abcd....");
    EXPECT_EQ(rows[5], "........");
    // The value is still 1 after the draw that took the picture and falls to 0 with the next draw.
    EXPECT_EQ(wipe->Capture(), 1);
    wipe->Draw(screen.Surface({0, 0, 4, 5}));
    EXPECT_EQ(wipe->Capture(), 0);
}
