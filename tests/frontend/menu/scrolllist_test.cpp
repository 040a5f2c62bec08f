/*
 * Drives a scrolling item list by hand, one Tick at a time, and compares layer positions, indices
 * and counts with worked-out numbers. Make sets the shared list up with items of 20 by 10 spaced 2
 * apart, so one scroll covers 12 pixels vertically or 22 horizontally. ScrollNext and ScrollPrev
 * start a move and Run ticks it to its end, after which the next one can start. Item numbers count
 * from 0 in AddItem and ItemAt but from 1 in FirstVisible and RemoveItem. The last test has a list
 * and a layer stack share a layer, with either one going first.
 */
#include "frontend/menu/scrolllist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/blit/blitflags.h"
#include "engine/layers/layerstack.h"
#include "engine/sprite/spriteanim.h"
#include "engine/sprite/spritelayer.h"
#include "support/blitterreference.h"

using namespace engine;
using frontend::ScrollList;

namespace {

constexpr int ITEM_W = 20, ITEM_H = 10, SPACING = 2;

class ScrollListTest : public ::testing::Test {
protected:
    // A list at (100, 50) showing three of five items.
    void Make(int orientation, bool constantSpeed, double accel, int items = 5) {
        // The same acceleration goes into both arguments, so a test that needs two different
        // values has to call Setup itself.
        list.Setup(SPACING, accel, accel, orientation, constantSpeed, ITEM_W, ITEM_H);
        list.SetPosition(100, 50);
        list.SetVisibleCount(3);
        for (int i = 0; i < items; ++i) {
            SpriteAnimation *sprite = blittest::NewSprite(blittest::NewImage(rnd, ITEM_W, ITEM_H, false));
            EXPECT_EQ(list.AddItem(sprite, "item" + std::to_string(i)), i);
        }
    }
    // The layer coordinate along the axis after each tick, until the scroll ends.
    std::vector<int> Run(bool vertical) {
        // The cap of 1000 ticks turns a scroll that does not end into a failed comparison instead
        // of a hang. Positions are taken after the tick, so the path leaves out the start and ends
        // with the target.
        std::vector<int> path;
        while (list.Moving() && path.size() < 1000) {
            list.Tick();
            path.push_back(vertical ? list.Layer()->Y() : list.Layer()->X());
        }
        return path;
    }

    // Declared before the list and so destroyed after it: the sprites and images of the list are
    // gone before the caches close.
    blittest::EngineCaches caches;
    blittest::Random rnd{3};
    ScrollList list;
};

}  // namespace

TEST_F(ScrollListTest, ItemsArePlacedOneAfterAnother) {
    Make(ScrollList::VERTICAL, true, 3);
    ASSERT_EQ(list.ItemCount(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(list.ItemAt(i).sprite->y, (ITEM_H + SPACING) * i);
        EXPECT_EQ(list.ItemAt(i).sprite->x, 0);
        EXPECT_TRUE(list.ItemAt(i).sprite->flags & HIT_RECT);
        EXPECT_EQ(list.ItemAt(i).name, "item" + std::to_string(i));
    }
    // The view is three full pitches high, 3 * 12 = 36, so it ends at 86 and includes the spacing
    // below the third item.
    EXPECT_EQ(list.ViewRect(), (Rect{100, 50, 120, 50 + 12 * 3}));
    // A null sprite is refused without using up an index: the item added next is found at 5.
    EXPECT_EQ(list.AddItem(nullptr, "none"), -1);
    const std::string longName(100, 'n');
    list.AddItem(blittest::NewSprite(blittest::NewImage(rnd, 4, 4, false)), longName);
    EXPECT_EQ(list.ItemAt(5).name.size(), 63u);
}

// Each scroll moves the layer by one item and spacing; constant speed by the acceleration
// each tick, an accelerating one by its growing speed (0 first); a step of 0 still ends.
TEST_F(ScrollListTest, ScrollsNextAndPreviousToTheirTargets) {
    // The paths are traced by hand. Accelerating by 2 gives speeds of 0, 2, 4 and 6, together the
    // 12 pixels of one item. Accelerating by 7.5 moves 0, 7 and 15 pixels, together 22, so the
    // fraction is dropped from the step. Constant 10 goes 10, 10 and then 2, because the last step
    // is cut to land on the target.
    struct Case {
        const char *what;
        int orientation;
        bool constantSpeed;
        double accel;
        std::vector<int> next, prev;
    } cases[] = {
        {"vertical, constant 3", ScrollList::VERTICAL, true, 3, {47, 44, 41, 38}, {41, 44, 47, 50}},
        {"vertical, accelerating 2", ScrollList::VERTICAL, false, 2, {50, 48, 44, 38}, {38, 40, 44, 50}},
        {"horizontal, constant 10", ScrollList::HORIZONTAL, true, 10, {90, 80, 78}, {88, 98, 100}},
        {"horizontal, accelerating 7.5", ScrollList::HORIZONTAL, false, 7.5, {100, 93, 78}, {78, 85, 100}},
        {"constant 0.5 moves a pixel a tick", ScrollList::VERTICAL, true, 0.5,
         {49, 48, 47, 46, 45, 44, 43, 42, 41, 40, 39, 38}, {39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50}},
        {"accelerating 0 moves a pixel a tick", ScrollList::HORIZONTAL, false, 0,
         {99, 98, 97, 96, 95, 94, 93, 92, 91, 90, 89, 88, 87, 86, 85, 84, 83, 82, 81, 80, 79, 78},
         {79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95, 96, 97, 98, 99, 100}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The list is reused for each case. Make expects its first item at index 0, so Setup has
        // to drop the items and the scroll position of the case before.
        Make(c.orientation, c.constantSpeed, c.accel);
        const bool vertical = c.orientation == ScrollList::VERTICAL;
        list.ScrollNext();
        // FirstVisible changes when the scroll starts, not when the layer arrives.
        EXPECT_EQ(list.FirstVisible(), 2);
        EXPECT_TRUE(list.Moving());
        list.ScrollNext();  // the axis moves already: ignored
        EXPECT_EQ(list.FirstVisible(), 2);
        EXPECT_EQ(Run(vertical), c.next);
        list.ScrollPrev();
        EXPECT_EQ(list.FirstVisible(), 1);
        EXPECT_EQ(Run(vertical), c.prev);
        EXPECT_FALSE(list.Moving());
    }
}

TEST_F(ScrollListTest, ScrollsStopAtBothEndsOfTheList) {
    // A speed of 100 is more than the 12 pixels to go, so a scroll ends in one tick, cut to its
    // target.
    Make(ScrollList::VERTICAL, true, 100);
    list.ScrollPrev();
    EXPECT_FALSE(list.Moving()) << "the first item is shown";
    // Five requests, but two have an effect: with 3 of 5 items in view the first visible item can
    // be at most 5 - 3 + 1 = 3.
    for (int i = 0; i < 5; ++i) {
        list.ScrollNext();
        Run(true);
    }
    EXPECT_EQ(list.FirstVisible(), 3) << "items 3 to 5 shown";
    EXPECT_EQ(list.Layer()->Y(), 50 - 2 * 12);

    ScrollList few;
    few.Setup(SPACING, 1, 1, ScrollList::VERTICAL, true, ITEM_W, ITEM_H);
    few.SetVisibleCount(3);
    for (int i = 0; i < 3; ++i) few.AddItem(blittest::NewSprite(blittest::NewImage(rnd, ITEM_W, ITEM_H, false)), "x");
    few.ScrollNext();
    EXPECT_FALSE(few.Moving()) << "no more items than rows";
    EXPECT_EQ(few.FirstVisible(), 1);
}

TEST_F(ScrollListTest, HitTestFindsTheItemUnderThePointInTheView) {
    Make(ScrollList::VERTICAL, true, 4);
    // Right and bottom edges are outside: x 119 hits and 120 does not. Item i covers y from 50 +
    // 12 * i for 10 rows, so 60 and 61 fall into the gap and 62 is the first row of item 1.
    struct Case {
        int x, y;
        int item;  // -1 none
    } atHome[] = {
        {100, 50, 0}, {119, 59, 0}, {110, 60, -1} /* spacing */, {110, 62, 1}, {110, 80, 2}, {110, 85, -1} /* spacing */,
        {120, 55, -1} /* right of the view */, {110, 86, -1} /* below the view */, {110, 49, -1},
    };
    for (const Case &c : atHome) {
        SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y);
        const ScrollList::Item *hit = list.HitTest(c.x, c.y);
        EXPECT_EQ(hit ? hit->index : -1, c.item);
    }
    list.ScrollNext();
    list.Tick();
    EXPECT_EQ(list.HitTest(110, 55), nullptr) << "nothing while scrolling";
    Run(true);
    const ScrollList::Item *hit = list.HitTest(110, 55);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->index, 1) << "the second item is at the top of the view now";
    // The layer is at 38 now, so y 83 is row 45 of the layer, the last row of item 3, which starts
    // at 36.
    EXPECT_EQ(list.HitTest(110, 83)->index, 3);
}

TEST_F(ScrollListTest, RemovingAnItemMovesTheLaterOnesUp) {
    Make(ScrollList::VERTICAL, true, 4);
    SpriteAnimation *second = list.ItemAt(1).sprite;
    list.RemoveItem(1);  // 1-based: the first item
    ASSERT_EQ(list.ItemCount(), 4);
    EXPECT_EQ(list.Layer()->Sprites().Count(), 4);
    EXPECT_EQ(list.ItemAt(0).sprite, second);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(list.ItemAt(i).index, i);
        EXPECT_EQ(list.ItemAt(i).sprite->y, 12 * i);
        EXPECT_EQ(list.ItemAt(i).name, "item" + std::to_string(i + 1));
    }
    EXPECT_EQ(list.HitTest(110, 55)->sprite, second);
    list.RemoveItem(4);  // the last
    EXPECT_EQ(list.ItemCount(), 3);
    // With three items left, 4 is one past the end, although the same number was valid in the call
    // before.
    for (int bad : {0, -1, 4, 1000}) {
        list.RemoveItem(bad);
        EXPECT_EQ(list.ItemCount(), 3) << bad;
    }
}

TEST_F(ScrollListTest, ClearAndRewindGoBackHome) {
    Make(ScrollList::HORIZONTAL, true, 5);
    list.ScrollNext();
    Run(false);
    EXPECT_EQ(list.Layer()->X(), 78);
    list.Rewind();
    EXPECT_EQ(list.Layer()->X(), 100);
    EXPECT_EQ(list.FirstVisible(), 1);
    // A single tick leaves the list in the middle of a scroll, so Clear has to end the move as
    // well as empty the list.
    list.ScrollNext();
    list.Tick();
    list.Clear();
    EXPECT_EQ(list.ItemCount(), 0);
    EXPECT_EQ(list.Layer()->Sprites().Count(), 0);
    EXPECT_EQ(list.Layer()->X(), 100);
    EXPECT_FALSE(list.Moving());
    EXPECT_FALSE(list.Dirty());
    EXPECT_EQ(list.AddItem(blittest::NewSprite(blittest::NewImage(rnd, ITEM_W, ITEM_H, false)), "again"), 0);
}

TEST_F(ScrollListTest, TheLayerLeavesItsStackWithTheList) {
    LayerStack stack;
    stack.SetSize(480, 640);
    {
        // The inner scope destroys the list while the stack still exists, and the list must take
        // its layer out of the stack.
        ScrollList local;
        local.Setup(SPACING, 1, 1, ScrollList::VERTICAL, true, ITEM_W, ITEM_H);
        local.SetPosition(30, 40);
        local.AddItem(blittest::NewSprite(blittest::NewImage(rnd, ITEM_W, ITEM_H, false)), "a");
        local.FitLayer();
        stack.AddLayerAt(local.Layer(), 30, 40, 0, 0, 5);
        EXPECT_EQ(local.Layer()->Width(), ITEM_W) << "the stack does not resize the list's layer";
        EXPECT_EQ(local.Layer()->Height(), ITEM_H);
        EXPECT_EQ(stack.Layers().Count(), 1);
    }
    EXPECT_EQ(stack.Layers().Count(), 0);

    // The other way round: the stack deletes the layer first.
    ScrollList kept;
    kept.Setup(SPACING, 1, 1, ScrollList::VERTICAL, true, ITEM_W, ITEM_H);
    // One of three items in view leaves room to scroll, so the calls below do nothing because the
    // layer is gone, not because the list is at its end.
    kept.SetVisibleCount(1);
    for (int i = 0; i < 3; ++i) kept.AddItem(blittest::NewSprite(blittest::NewImage(rnd, ITEM_W, ITEM_H, false)), "k");
    {
        LayerStack shortLived;
        shortLived.SetSize(480, 640);
        shortLived.AddLayerAt(kept.Layer(), 0, 0, 0, 0, 5);
    }
    EXPECT_EQ(kept.Layer(), nullptr);
    kept.ScrollNext();
    kept.Tick();
    EXPECT_EQ(kept.HitTest(5, 5), nullptr);
    kept.RemoveItem(1);
    kept.Clear();
    EXPECT_EQ(kept.ItemCount(), 0);
}
