/*
 * Exercises the z-ordered list behind a layer stack and the stack's drawing, invalidation, sizing,
 * scrolling and ownership. Recording layers append each callback to one shared log, so a test can
 * compare the order of events across several layers. Adding or changing layers also logs and marks
 * cells, which is why tests clear the log and the dirty grid just before the step they measure.
 * Drawing prepares the visible layers first and then paints them, lowest z first, over the marked
 * cells.
 */
#include "engine/layers/layerstack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/shell/screen.h"
#include "support/recordinglayer.h"

using namespace engine;
using testsupport::RecordingLayer;
using testsupport::RectText;

namespace {

// What the recording layers saw, in order, across all of them.
std::vector<std::string> g_log;

// Layers destroyed at the end of a test body still write to the log, so it is emptied afterwards
// as well as before.
class LayerStackTest : public ::testing::Test {
protected:
    void SetUp() override { g_log.clear(); }
    void TearDown() override { g_log.clear(); }
};

// Marked cells of a grid as a set of rows of column masks.
std::vector<uint32_t> Masks(const DirtyGrid &g) {
    // Comparing whole masks catches extra marked cells as well as absent ones.
    std::vector<uint32_t> out;
    for (int row = 0; row < 32; ++row) out.push_back(g.RowMask(row));
    return out;
}

}  // namespace

TEST(ZPairList, KeepsAscendingUnsignedOrderAndInsertionOrderForEqualKeys) {
    // Only the addresses matter here; the values are never read.
    int a, b, c, d, e;
    ZPairList<int> list(false);
    EXPECT_EQ(list.Insert(&a, 5), 0);
    EXPECT_EQ(list.Insert(&b, 0), 0);
    EXPECT_EQ(list.Insert(&c, 5), 2);
    EXPECT_EQ(list.Insert(&d, 0xFFFFFFFF), 3);  // -1 sorts above everything
    // The list is b, a, c, d at this point with keys 0, 5, 5 and 0xFFFFFFFF, so key 3 lands at
    // index 1 and moves the rest up.
    EXPECT_EQ(list.Insert(&e, 3), 1);
    const std::vector<int *> order = {&b, &e, &a, &c, &d};
    ASSERT_EQ(list.Count(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(list[i].object, order[i]) << i;

    EXPECT_TRUE(list.Remove(&a));
    EXPECT_FALSE(list.Remove(&a));
    EXPECT_EQ(list.Count(), 4);
    // With a gone from index 2, c moves down into its place and the order of the others is kept.
    EXPECT_EQ(list[2].object, &c);
}

// The same object may be listed twice under different keys. One removal takes the pair with z 1
// and leaves the one with z 2.
TEST(ZPairList, RemoveTakesOnlyTheFirstPair) {
    int a;
    ZPairList<int> list(false);
    list.Insert(&a, 1);
    list.Insert(&a, 2);
    EXPECT_TRUE(list.Remove(&a));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list[0].z, 2u);
}

TEST_F(LayerStackTest, DrawsLayersInZOrderOverTheDirtyRectangles) {
    LayerStack stack;
    stack.SetSize(480, 640);
    // z 5, 0, 5: drawn 0, first 5, second 5
    stack.AddLayer(new RecordingLayer(g_log, "first5", 1, LAYER_STACK_SIZED), 5);
    stack.AddLayer(new RecordingLayer(g_log, "zero", 2, LAYER_STACK_SIZED), 0);
    stack.AddLayer(new RecordingLayer(g_log, "second5", 3, LAYER_STACK_SIZED), 5);
    stack.ClearDirt();
    // This rectangle is one pixel short of a 16 x 20 cell each way. Drawing works in whole cells,
    // so the layers are asked for 0,0,16,20.
    stack.Invalidate({0, 0, 15, 19});
    g_log.clear();

    std::vector<uint16_t> buffer(480 * 640, 0);
    SurfaceDesc target{16, 2, 960, reinterpret_cast<uint8_t *>(buffer.data()), {0, 0, 480, 640}};
    stack.Draw(target);
    // Every layer is prepared before the first one draws, so no preparation runs between two
    // draws.
    const std::vector<std::string> expected = {"zero prepare",       "first5 prepare",        "second5 prepare",
                                               "zero draw 0,0,16,20", "first5 draw 0,0,16,20", "second5 draw 0,0,16,20"};
    EXPECT_EQ(g_log, expected);
    // All three layers cover this pixel; the value left is that of the last one drawn, the later
    // of the two with z 5.
    EXPECT_EQ(buffer[0], 3);
    EXPECT_EQ(buffer[19 * 480 + 15], 3);
    EXPECT_EQ(buffer[20 * 480], 0);  // outside the dirty cell nothing is drawn
    EXPECT_EQ(buffer[16], 0);
}

TEST_F(LayerStackTest, DrawPlacesTheStackAndClipsItToTheBackBuffer) {
    std::vector<uint16_t> buffer(480 * 640, 0);
    SurfaceDesc target{16, 2, 960, reinterpret_cast<uint8_t *>(buffer.data()), {0, 0, 480, 640}};
    // A stack hanging off the bottom-right corner of the buffer.
    LayerStack stack;
    stack.SetPosition(400, 600);
    stack.SetSize(200, 100);
    auto *layer = new RecordingLayer(g_log, "L", 7);
    stack.AddLayerAt(layer, 10, 10, 0, 0, 0);
    // The layer was added with zero size and gets its extent here, reaching from 10,10 to the
    // stack's far corner at 200,100.
    layer->SetSize(190, 90);
    stack.InvalidateAll();
    g_log.clear();
    stack.Draw(target);
    // only the 80 x 40 part that lies inside the buffer, in stack coordinates
    ASSERT_EQ(g_log.size(), 2u);
    EXPECT_EQ(g_log[1].substr(0, 7), "L draw ");
    // Entry 0 is the prepare call, so the clip checks start at entry 1.
    for (size_t i = 1; i < g_log.size(); ++i) {
        const std::string &entry = g_log[i];
        int l, t, r, b;
        ASSERT_EQ(sscanf(entry.c_str(), "L draw %d,%d,%d,%d", &l, &t, &r, &b), 4) << entry;
        EXPECT_LE(r, 80);
        EXPECT_LE(b, 40);
    }
    // Stack position 400,600 plus layer position 10,10 gives buffer pixel 410,610. The checks
    // cover that first pixel, the buffer's last pixel, and the neighbours just above and to the
    // left, which must stay untouched.
    EXPECT_EQ(buffer[610 * 480 + 410], 7);
    EXPECT_EQ(buffer[639 * 480 + 479], 7);
    EXPECT_EQ(buffer[609 * 480 + 410], 0);
    EXPECT_EQ(buffer[610 * 480 + 409], 0);
}

TEST_F(LayerStackTest, HiddenLayersAreNeitherPreparedNorDrawn) {
    std::vector<uint16_t> buffer(64 * 64, 0);
    SurfaceDesc target{16, 2, 128, reinterpret_cast<uint8_t *>(buffer.data()), {0, 0, 64, 64}};
    LayerStack stack;
    stack.SetSize(64, 64);
    auto *hidden = new RecordingLayer(g_log, "hidden", 1, LAYER_STACK_SIZED);
    stack.AddLayer(hidden, 0);
    // The value is nonzero but has bit 0 clear, so a plain truth test would wrongly show this
    // layer.
    hidden->visible = 2;  // only bit 0 counts
    stack.AddLayer(new RecordingLayer(g_log, "shown", 1, LAYER_STACK_SIZED), 1);
    g_log.clear();
    stack.Draw(target);
    EXPECT_EQ(g_log, (std::vector<std::string>{"shown prepare", "shown draw 0,0,64,64"}));

    // a clean grid draws nothing, but visible layers are still prepared
    stack.ClearDirt();
    g_log.clear();
    stack.Draw(target);
    EXPECT_EQ(g_log, (std::vector<std::string>{"shown prepare"}));
}

TEST_F(LayerStackTest, InvalidationProtocol) {
    Screen screen(nullptr, "S");
    screen.Grid().Init({0, 0, 480, 640});
    LayerStack *stack = screen.CreateStack(32, 40, 200, 200, 0);
    // Creating the stack may mark the screen's grid, so initialising it again gives a clean start.
    screen.Grid().Init({0, 0, 480, 640});
    stack->ClearDirt();

    // a fresh layer with a size set beforehand invalidates its rectangle at the new position
    auto *layer = new RecordingLayer(g_log, "L");
    layer->SetSize(16, 20);
    EXPECT_TRUE(g_log.empty());  // detached: nothing at all
    // A size change flags the layer's own content as dirty even without a stack, whereas the
    // detached move below leaves the flag alone.
    EXPECT_EQ(layer->wholeLayerDirty, 1);
    layer->wholeLayerDirty = 0;
    layer->SetPosition(3, 3);  // still detached
    EXPECT_EQ(layer->wholeLayerDirty, 0);
    // Zero width and height keep the 16 x 20 size set earlier. The move from 3,3 happens once the
    // layer is attached, so the old rectangle is reported as well as the new one.
    stack->AddLayerAt(layer, 16, 20, 0, 0, 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"L invalidate 3,3,19,23", "L invalidate 16,20,32,40"}));
    EXPECT_EQ(layer->wholeLayerDirty, 1);

    // the same position invalidates nothing; a new one the old and the new rectangle
    g_log.clear();
    layer->SetPosition(16, 20);
    EXPECT_TRUE(g_log.empty());
    layer->SetPosition(100, 100);
    EXPECT_EQ(g_log, (std::vector<std::string>{"L invalidate 16,20,32,40", "L invalidate 100,100,116,120"}));
    g_log.clear();
    layer->SetSize(16, 20);
    EXPECT_TRUE(g_log.empty());
    // Growing the width from 16 to 32 reports the old extent first and then the new one, as a move
    // does.
    layer->SetSize(32, 20);
    EXPECT_EQ(g_log, (std::vector<std::string>{"L invalidate 100,100,116,120", "L invalidate 100,100,132,120"}));

    // scroll invalidates only with LAYER_SCROLL_REDRAWS
    g_log.clear();
    layer->SetScroll(5, 5);
    EXPECT_EQ(g_log, (std::vector<std::string>{"L scroll 5,5"}));
    layer->flags |= LAYER_SCROLL_REDRAWS;
    // Repeating the same offset still calls the scroll callback but invalidates nothing. Only the
    // change to 6,5 below, with the flag set, adds an invalidation.
    layer->SetScroll(5, 5);
    layer->SetScroll(6, 5);
    EXPECT_EQ(g_log, (std::vector<std::string>{"L scroll 5,5", "L scroll 5,5", "L scroll 6,5",
                                                "L invalidate 100,100,132,120"}));

    // every mark reaches the stack's grid (stack coordinates) and the screen's (moved)
    stack->ClearDirt();
    screen.Grid().Init({0, 0, 480, 640});
    stack->Invalidate({0, 0, 1, 1});
    DirtyGrid expectStack, expectScreen;
    // The stack's grid is set up with its placement on the screen, yet it is marked in stack
    // coordinates. The screen's grid needs the same rectangle shifted by 32,40.
    expectStack.Init({32, 40, 232, 240});
    expectStack.MarkRect({0, 0, 1, 1});
    expectScreen.Init({0, 0, 480, 640});
    expectScreen.MarkRect({32, 40, 33, 41});
    EXPECT_EQ(Masks(stack->Grid()), Masks(expectStack));
    EXPECT_EQ(Masks(screen.Grid()), Masks(expectScreen));
    // Screen cells are 16 x 20, so x 32 falls in column 2 and y 40 in row 2.
    EXPECT_EQ(screen.Grid().RowMask(2), 1u << 2);
}

TEST_F(LayerStackTest, AddingSizesAndScrollsByTheLayerFlags) {
    LayerStack stack;
    stack.SetSize(100, 50);
    stack.SetScroll(7, 8);
    auto *sized = new RecordingLayer(g_log, "sized", 0, LAYER_STACK_SIZED | LAYER_FOLLOWS_SCROLL);
    auto *plain = new RecordingLayer(g_log, "plain");
    // An explicit size wins over the stack's 100 x 50 when the layer is added, even with the
    // stack-sized flag. The scroll offset set earlier is handed over at the same time.
    stack.AddLayerAt(sized, 1, 2, 30, 40, 0);
    stack.AddLayer(plain, 1);
    EXPECT_EQ(sized->Bounds(), (Rect{1, 2, 31, 42}));
    EXPECT_EQ(sized->ScrollX(), 7);
    EXPECT_EQ(plain->Bounds(), (Rect{0, 0, 0, 0}));
    EXPECT_EQ(plain->ScrollX(), 0);

    stack.SetSize(60, 70);
    // A later stack resize does override the explicit size. The position stays at 1,2, so the
    // right and bottom edges become 61 and 72.
    EXPECT_EQ(sized->Bounds(), (Rect{1, 2, 61, 72}));
    EXPECT_EQ(plain->Width(), 0);
}

TEST_F(LayerStackTest, SetScrollReachesFollowingLayersOnce) {
    LayerStack stack;
    stack.SetSize(10, 10);
    stack.AddLayer(new RecordingLayer(g_log, "a", 0, LAYER_FOLLOWS_SCROLL), 0);
    stack.AddLayer(new RecordingLayer(g_log, "b"), 0);
    stack.AddLayer(new RecordingLayer(g_log, "c", 0, LAYER_FOLLOWS_SCROLL), 0);
    g_log.clear();
    stack.SetScroll(3, 4);
    EXPECT_EQ(g_log, (std::vector<std::string>{"a scroll 3,4", "c scroll 3,4"}));
}

TEST_F(LayerStackTest, RemovingAndDeletingLayers) {
    LayerStack stack, other;
    stack.SetSize(64, 64);
    other.SetSize(64, 64);
    auto *layer = new RecordingLayer(g_log, "L", 0, LAYER_STACK_SIZED);
    stack.AddLayer(layer, 0);
    // A stack refuses a layer it does not hold and must leave it alive, still owned by the first
    // stack.
    EXPECT_FALSE(other.DeleteLayer(layer));
    EXPECT_FALSE(other.RemoveLayer(layer));
    EXPECT_EQ(layer->Owner(), &stack);

    // removing keeps the layer and redraws nothing
    stack.ClearDirt();
    EXPECT_TRUE(stack.RemoveLayer(layer));
    // Ownership passes back to the caller here, which is what allows the layer to be added to
    // another stack below.
    EXPECT_EQ(layer->Owner(), nullptr);
    EXPECT_TRUE(stack.Grid().IsClean());
    EXPECT_EQ(stack.Layers().Count(), 0);

    // re-added it keeps its fields; deleting invalidates the whole stack
    other.AddLayerAt(layer, 0, 0, 64, 64, 0);
    other.ClearDirt();
    g_log.clear();
    EXPECT_TRUE(other.DeleteLayer(layer));
    // The layer logs only its destruction; the redraw comes from the stack marking its full area.
    // The pointer must not be used after this.
    EXPECT_EQ(g_log, (std::vector<std::string>{"L deleted"}));
    DirtyGrid all;
    all.Init({0, 0, 64, 64});
    all.MarkRect({0, 0, 64, 64});
    EXPECT_EQ(Masks(other.Grid()), Masks(all));

    // a layer deleted by its user leaves its stack first; the stack deletes the rest
    auto *mine = new RecordingLayer(g_log, "mine");
    stack.AddLayer(mine, 0);
    // The destructor has to take the layer out of its stack, or the stack would later delete it a
    // second time.
    delete mine;
    EXPECT_EQ(stack.Layers().Count(), 0);
    {
        LayerStack scoped;
        scoped.AddLayer(new RecordingLayer(g_log, "owned"), 0);
        g_log.clear();
    }
    EXPECT_EQ(g_log, (std::vector<std::string>{"owned deleted"}));
}
