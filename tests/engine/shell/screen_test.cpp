/*
 * Checks a screen's layer stacks, key bits, periodic full redraw and invalidation grid on a 480 x
 * 640 display of a headless platform with a virtual clock. The fixture makes the platform current
 * before it opens the display, and each test then builds its own screen on that display. The
 * redraw test writes straight into the back buffer and compares device pixels afterwards, which
 * tells a presented frame from one that changed nothing.
 */
#include "engine/shell/screen.h"

#include <gtest/gtest.h>

#include "engine/layers/display.h"
#include "engine/layers/layerstack.h"
#include "engine/shell/screenmanager.h"
#include "platform/platform.h"

using namespace engine;

namespace {

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform_ = std::make_unique<platform::Platform>(std::make_unique<platform::VirtualClock>(),
                                                         platform::CreateHeadlessVideo());
        platform::SetCurrent(platform_.get());
        DisplayOpen(&display_, 1, 480, 640);
    }
    // A test may have made a screen current, so that pointer is cleared before the display it
    // draws on closes. The platform stays current until the display has closed.
    void TearDown() override {
        SetCurrentScreen(nullptr);
        DisplayClose(&display_);
        platform::SetCurrent(nullptr);
    }
    std::unique_ptr<platform::Platform> platform_;
    DisplaySurface display_;
};

}  // namespace

TEST_F(ScreenTest, StacksDrawInAscendingZWithEqualZInInsertionOrder) {
    Screen screen(&display_, "S");
    LayerStack *a = screen.CreateStack(0, 0, 10, 10, 5);
    LayerStack *b = screen.CreateStack(0, 0, 10, 10, 0);
    LayerStack *c = screen.CreateStack(0, 0, 10, 10, 5);
    ASSERT_EQ(screen.StackCount(), 3);
    EXPECT_EQ(screen.StackAt(0), b);
    EXPECT_EQ(screen.StackAt(1), a);
    EXPECT_EQ(screen.StackAt(2), c);
    EXPECT_EQ(screen.FirstStack(), b);
    screen.RemoveStack(a);
    EXPECT_EQ(screen.StackAt(1), c);
}

TEST_F(ScreenTest, KeyBitsCoverIdsZeroToFifteen) {
    Screen screen(&display_, "S");
    screen.SetKeyBit(KEY_DOWN, 3, 0);
    screen.SetKeyBit(KEY_DOWN, 15, 0);
    // Id 16 lies past the last key bit, so the mask must stay at 0x8008, the bits of ids 3 and 15.
    screen.SetKeyBit(KEY_DOWN, 16, 0);
    EXPECT_EQ(screen.keyBits, (1u << 3) | (1u << 15));
    screen.SetKeyBit(KEY_UP, 3, 0);
    EXPECT_EQ(screen.keyBits, 1u << 15);
}

TEST_F(ScreenTest, EveryTwoHundredthFrameRedrawsTheWholeScreen) {
    ScreenManager manager;
    auto *screen = new Screen(&display_, "S");
    manager.AddScreen(screen);
    manager.SwitchTo("S", 0);
    RenderFrame();  // the first frame presents everything the new screen marked
    const uint16_t *device = platform_->Device().Pixels();
    // Filling the pixels directly marks no region as changed, so only a full redraw can carry the
    // value to the device.
    std::fill(display_.pixels, display_.pixels + 480 * 640, uint16_t(0x1234));

    SetFrameCounter(198);
    RenderFrame();  // frame 199: nothing was marked, nothing reaches the device
    EXPECT_NE(device[1000], 0x1234);
    RenderFrame();  // frame 200
    EXPECT_EQ(device[1000], 0x1234);
    EXPECT_EQ(device[480 * 640 - 1], 0x1234);

    screen->noPeriodicRefresh = 1;
    std::fill(display_.pixels, display_.pixels + 480 * 640, uint16_t(0x4321));
    SetFrameCounter(399);
    RenderFrame();  // frame 400 of a screen that suppresses it
    EXPECT_EQ(device[1000], 0x1234);
    manager.Shutdown();
}

TEST_F(ScreenTest, InvalidationsReachTheScreenGridMovedByTheStackPosition) {
    Screen screen(&display_, "S");
    screen.Grid().Init({0, 0, 480, 640});
    LayerStack *stack = screen.CreateStack(100, 200, 50, 50, 0);
    stack->Invalidate({5, 5, 10, 10});
    // {105, 205, 110, 210} lies in the 16 x 20 cell of column 6, row 10.
    for (int row = 0; row < 32; ++row) EXPECT_EQ(screen.Grid().RowMask(row), row == 10 ? 1u << 6 : 0u) << row;
}
