#include "engine/layers/dirtygrid.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Cells marked, as (column, row) pairs in row order.
std::vector<std::pair<int, int>> Marked(const DirtyGrid &g) {
    std::vector<std::pair<int, int>> out;
    for (int row = 0; row < 32; ++row)
        for (int col = 0; col < 32; ++col)
            if (g.RowMask(row) >> col & 1) out.emplace_back(col, row);
    return out;
}

std::vector<Rect> Rects(const DirtyGrid &g, const Rect &clip) {
    RectList list;
    g.ToRects(list, clip);
    return {list.begin(), list.end()};
}

}  // namespace

TEST(DirtyGrid, SizesCellsFromTheRightAndBottomEdges) {
    struct Case { Rect extent; int cw, ch; };
    const Case cases[] = {
        {{0, 0, 480, 640}, 16, 20}, {{0, 0, 1, 1}, 2, 2},     {{0, 0, 64, 64}, 2, 2},
        {{0, 0, 65, 129}, 4, 6},     {{100, 200, 150, 250}, 6, 8}, {{0, 0, 0, 0}, 0, 0},
    };
    for (const Case &c : cases) {
        DirtyGrid g;
        g.MarkAll();
        g.Init(c.extent);
        EXPECT_EQ(g.CellWidth(), c.cw);
        EXPECT_EQ(g.CellHeight(), c.ch);
        EXPECT_TRUE(g.IsClean());
    }
}

TEST(DirtyGrid, MarkRectIncludesEdgesAndClamps) {
    using Cells = std::vector<std::pair<int, int>>;
    struct Case { Rect r; Cells cells; };
    const Case cases[] = {
        {{0, 0, 16, 20}, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},  // right and bottom edges on a boundary
        {{0, 0, 15, 19}, {{0, 0}}},
        {{5, 5, 5, 9}, {}},                                  // empty
        {{5, 9, 8, 9}, {}},
        {{470, 630, 480, 640}, {{29, 31}, {30, 31}}},        // bottom row of cells; 640 / 20 = 32 is clamped
        {{511, 639, 600, 700}, {{31, 31}}},                  // the grid's last pixel still marks its cell
        {{0, 639, 15, 640}, {{0, 31}}},                      // a rectangle in the last pixel row
        {{512, 0, 600, 10}, {}},                             // entirely right of the grid
        {{-10, -10, 0, 0}, {}},                              // entirely above and left
        {{-10, -10, 1, 1}, {{0, 0}}},
    };
    for (const Case &c : cases) {
        DirtyGrid g;
        g.Init({0, 0, 480, 640});
        g.MarkRect(c.r);
        EXPECT_EQ(Marked(g), c.cells) << c.r.left << "," << c.r.top << "," << c.r.right << "," << c.r.bottom;
    }
    DirtyGrid g;
    g.Init({0, 0, 480, 640});
    g.MarkRect({-100, -100, 600, 700});
    EXPECT_EQ(Marked(g).size(), 1024u);
}

TEST(DirtyGrid, AreaCountsCellsTimesCellSize) {
    DirtyGrid g;
    g.Init({0, 0, 480, 640});
    EXPECT_EQ(g.Area(), 0u);
    g.MarkRect({0, 0, 16, 20});
    EXPECT_EQ(g.Area(), 4u * 320);
    g.MarkAll();
    EXPECT_EQ(g.Area(), 327680u);
    g.Init({0, 0, 1, 1});
    g.MarkAll();
    EXPECT_EQ(g.Area(), 4096u);
}

TEST(DirtyGrid, ToRectsMergesEqualRowsIntoBands) {
    const Rect clip = {0, 0, 480, 640};
    DirtyGrid g;
    g.Init(clip);
    EXPECT_TRUE(Rects(g, clip).empty());

    // rows 0 to 9, columns 2 to 4: one rectangle
    g.MarkRect({32, 0, 79, 199});
    EXPECT_EQ(Rects(g, clip), (std::vector<Rect>{{32, 0, 80, 200}}));

    // a second run of columns in the same band gives a second rectangle; another band below
    g.MarkRect({160, 0, 175, 199});
    g.MarkRect({0, 300, 15, 319});
    EXPECT_EQ(Rects(g, clip), (std::vector<Rect>{{32, 0, 80, 200}, {160, 0, 176, 200}, {0, 300, 16, 320}}));

    // everything: one rectangle cut to the clip
    g.MarkAll();
    EXPECT_EQ(Rects(g, clip), (std::vector<Rect>{{0, 0, 480, 640}}));
}

TEST(DirtyGrid, ToRectsKeepsRectanglesTheClipEmpties) {
    // Column 31 of a 480-wide extent lies beyond its width: the empty rectangle still counts.
    DirtyGrid g;
    g.Init({0, 0, 480, 640});
    g.MarkRect({500, 0, 505, 10});
    EXPECT_EQ(Rects(g, {0, 0, 480, 640}), (std::vector<Rect>{{0, 0, 0, 0}}));
    // the mask's top bit run stops at the grid's end
    g.Init({0, 0, 480, 640});
    g.MarkRect({464, 0, 511, 1});
    EXPECT_EQ(Rects(g, {0, 0, 480, 640}), (std::vector<Rect>{{464, 0, 480, 20}}));
}

TEST(DirtyGrid, ToRectsOfACheckerboardGivesOneRectanglePerCell) {
    DirtyGrid g;
    g.Init({0, 0, 480, 640});
    for (int row = 0; row < 2; ++row)
        for (int col = row; col < 8; col += 2) g.MarkRect({col * 16 + 1, row * 20 + 1, col * 16 + 2, row * 20 + 2});
    const std::vector<Rect> rects = Rects(g, {0, 0, 480, 640});
    ASSERT_EQ(rects.size(), 8u);
    EXPECT_EQ(rects[0], (Rect{0, 0, 16, 20}));
    EXPECT_EQ(rects[4], (Rect{16, 20, 32, 40}));
}
