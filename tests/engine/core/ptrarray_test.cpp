/*
 * Covers the growable arrays: how capacity rises, who deletes the elements, and how order is kept
 * when inserting and removing. Ownership is observed through a counter of live objects, which
 * falls only when a destructor runs.
 */
#include "engine/core/ptrarray.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {
struct Counted {
    explicit Counted(int *alive) : alive(alive) { ++*alive; }
    ~Counted() { --*alive; }
    int *alive;
};
}  // namespace

TEST(PtrArray, CapacityGrowsByAQuarterPlusTwo) {
    // A full array of n grows to n + n / 4 + 2 with whole-number division: 0, 2, 4, 7, 10, 14, 19.
    // The fifth element thus takes capacity 4 to 4 + 1 + 2 = 7.
    const struct { int added, capacity; } cases[] = {{1, 2}, {2, 2}, {3, 4}, {5, 7}, {8, 10}, {11, 14}, {15, 19}};
    for (const auto &c : cases) {
        RecordArray<int> a;
        for (int i = 0; i < c.added; ++i) a.Add(i);
        EXPECT_EQ(a.Capacity(), c.capacity) << c.added;
        EXPECT_EQ(a.Count(), c.added);
    }
}

TEST(PtrArray, OwningArrayDeletesRemovedAndClearedElements) {
    int alive = 0;
    PtrArray<Counted> a(true);
    for (int i = 0; i < 4; ++i) a.Add(new Counted(&alive));
    Counted *second = a[1];
    Counted *third = a[2];
    a.RemoveAt(1);
    EXPECT_EQ(alive, 3);
    EXPECT_EQ(a[1], third);  // later elements moved down
    EXPECT_NE(a.IndexOf(third), -1);
    // The element behind second is already deleted; its address is only compared, never followed.
    EXPECT_EQ(a.IndexOf(second), -1);
    a.Clear();
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(a.Count(), 0);
    EXPECT_EQ(a.Capacity(), 0);
}

TEST(PtrArray, NonOwningClearFreesOnlyTheStorage) {
    int alive = 0;
    // These live on the stack, so an array that deleted them would free memory it never got from
    // new.
    Counted x(&alive), y(&alive);
    {
        PtrArray<Counted> a(false);
        a.Add(&x);
        a.Add(&y);
        a.Clear();
        // The array is usable again after Clear, and leaving the scope with an element inside must
        // not delete it either.
        a.Add(&x);
    }
    EXPECT_EQ(alive, 2);
}

TEST(RecordArray, InsertKeepsTheOrder) {
    RecordArray<int> a;
    a.Add(1);
    a.Add(3);
    a.Insert(1, 2);
    a.Insert(0, 0);
    ASSERT_EQ(a.Count(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(a[i], i);
    a.RemoveAt(0);
    EXPECT_EQ(a[0], 1);
}
