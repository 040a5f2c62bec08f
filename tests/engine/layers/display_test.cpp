/*
 * Presents a known picture to a made-up frame buffer and compares each device pixel with the one
 * that should have arrived. Open fills the back buffer with a pattern, binds the device and sizes
 * the dirty grid; a test then marks rectangles, calls DisplayPresent and has CheckDevice map the
 * device pixels back through the orientation. Device memory starts as a marker value that the
 * pattern cannot produce, so missing and stray copies both show. The cases cover when single
 * rectangles are copied and when the whole picture is, turned pictures, unusual pitches, small
 * devices and no device at all.
 */
#include "engine/layers/display.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/platform.h"

using namespace engine;

namespace {

constexpr uint16_t UNTOUCHED = 0xDEAD;
constexpr int W = 480, H = 640;

// A device frame buffer inside a larger block, so that writes beyond its extent show up.
struct FakeDevice {
    // Pixel (x, y) at x * xStride + y * yStride bytes from pixel (0, 0), strides in pixels
    // given as multiples of 2 bytes.
    FakeDevice(int width, int height, int xStride, int yStride) {
        info.width = width;
        info.height = height;
        info.xStride = xStride;
        info.yStride = yStride;
        // room for every corner's offset, plus a guard band on each side
        const int64_t span = std::abs(int64_t(xStride)) * width + std::abs(int64_t(yStride)) * height;
        const int64_t guard = 4096;
        // The span and the guards are in bytes, the vector in 16-bit units, hence the division by
        // 2.
        memory.assign(static_cast<size_t>((span + 2 * guard) / 2), UNTOUCHED);
        int64_t origin = guard;
        // With a negative stride, pixel (0, 0) lies at the high end of its row or column. A stride
        // of -2 over 480 pixels moves the origin up by 2 * 479 = 958 bytes, so that the last pixel
        // still falls inside the block.
        if (xStride < 0) origin += -int64_t(xStride) * (width - 1);
        if (yStride < 0) origin += -int64_t(yStride) * (height - 1);
        info.frame = reinterpret_cast<uint8_t *>(memory.data()) + origin;
    }
    uint16_t &At(int x, int y) {
        return *reinterpret_cast<uint16_t *>(info.frame + int64_t(x) * info.xStride + int64_t(y) * info.yStride);
    }
    // Counts over the whole block, guard bands included. Pattern values never equal the marker, so
    // a write to a fresh pixel lowers the count.
    int CountUntouched() const {
        int n = 0;
        for (uint16_t v : memory) n += v == UNTOUCHED;
        return n;
    }
    // info.frame points into memory, so the vector must keep its size and a copy of this struct
    // would still refer to the first one's pixels.
    RawFrameBufferInfo info;
    std::vector<uint16_t> memory;
};

// The remainder keeps values below 0xD000, and so apart from the 0xDEAD marker.
uint16_t PixelValue(int x, int y) { return static_cast<uint16_t>((x * 7 + y * 131) % 0xD000); }

class DisplayTest : public ::testing::Test {
protected:
    void Open(int orientation, FakeDevice *device) {
        DisplayOpen(&surface_, orientation, W, H);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) surface_.pixels[y * W + x] = PixelValue(x, y);
        // The display is given a pointer into the caller's device, so TearDown has to run before
        // that device goes out of scope.
        SetDisplayDevice(device ? &device->info : nullptr);
        grid_.Init({0, 0, W, H});
    }
    // Tests that open the display several times call this by hand after each case, and the
    // framework calls it once more at the end, so it also runs on a surface that is already
    // closed.
    void TearDown() override {
        SetDisplayDevice(nullptr);
        DisplayClose(&surface_);
        DisplaySurface upright;
        // Puts the orientation back to upright for whatever test comes next.
        DisplayOpen(&upright, 1, 1, 1);
        DisplayClose(&upright);
    }

    // Every device pixel either still untouched or equal to the back-buffer pixel that the
    // orientation maps it to; returns how many were copied. `copied(x, y)` tells, in
    // back-buffer coordinates, whether a pixel must have been copied.
    int CheckDevice(FakeDevice &device, int orientation, const std::function<bool(int, int)> &copied) {
        int count = 0;
        for (int v = 0; v < device.info.height; ++v) {
            for (int u = 0; u < device.info.width; ++u) {
                int x = u, y = v;
                // Goes from device to picture. In orientation 2, device (0, 464) comes from x =
                // 479 - 464 = 15, y = 0; in orientation 4, device (620, 0) comes from x = 0, y =
                // 639 - 620 = 19.
                if (orientation == 2) x = W - 1 - v, y = u;
                if (orientation == 4) x = v, y = H - 1 - u;
                const bool inBuffer = x >= 0 && x < W && y >= 0 && y < H;
                const uint16_t got = device.At(u, v);
                if (inBuffer && copied(x, y)) {
                    EXPECT_EQ(got, PixelValue(x, y)) << "device " << u << "," << v;
                    // Stops at the first wrong pixel to avoid hundreds of thousands of messages;
                    // the -1 also fails the caller's count.
                    if (got != PixelValue(x, y)) return -1;
                    ++count;
                } else if (got != UNTOUCHED) {
                    ADD_FAILURE() << "device " << u << "," << v << " written";
                    return -1;
                }
            }
        }
        return count;
    }

    DisplaySurface surface_;
    DirtyGrid grid_;
};

auto Inside(const Rect &r) {
    // Right and bottom are exclusive. The rectangle is captured by value because callers pass
    // temporaries.
    return [r](int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; };
}
bool Everything(int, int) { return true; }

}  // namespace

TEST_F(DisplayTest, PresentsOneCellAndCleansTheGrid) {
    FakeDevice device(W, H, 2, 960);
    Open(1, &device);
    grid_.MarkRect({100, 100, 101, 101});  // the cell {96, 100, 112, 120}
    DisplayPresent(&surface_, &grid_);
    EXPECT_EQ(CheckDevice(device, 1, Inside({96, 100, 112, 120})), 16 * 20);
    EXPECT_TRUE(grid_.IsClean());
    const int untouched = device.CountUntouched();
    DisplayPresent(&surface_, &grid_);  // nothing dirty: nothing copied
    // The count is compared because looking at the pixels again could not tell a first present
    // from a second one.
    EXPECT_EQ(device.CountUntouched(), untouched);
}

TEST_F(DisplayTest, OneRectangleReachingTheCornerIsCopiedWhole) {
    FakeDevice device(W, H, 2, 960);
    Open(1, &device);
    // Only two cells are marked, 640 pixels, far below the area limit, so the full copy can only
    // come from where the rectangle ends.
    grid_.MarkRect({470, 630, 480, 640});  // right and bottom at the buffer's size
    DisplayPresent(&surface_, &grid_);
    // the whole-copy path moves the entire buffer in one block
    EXPECT_EQ(CheckDevice(device, 1, Everything), W * H);
}

TEST_F(DisplayTest, AreaThresholdSwitchesToAFullCopy) {
    struct Case { int orientation; int cells; bool full; };
    const Case cases[] = {
        {1, 320, false}, {1, 321, true},   // a third of 480 x 640 is 102400 pixels, 320 cells
        {2, 640, false}, {2, 641, true},   // two thirds when turned
        {4, 641, true},
    };
    for (const Case &c : cases) {
        const bool turned = c.orientation != 1;
        // A turned picture needs a device with width and height exchanged: 640 pixels of 2 bytes
        // make rows of 1280.
        FakeDevice device(turned ? H : W, turned ? W : H, 2, turned ? 1280 : 960);
        Open(c.orientation, &device);
        // whole rows of 32 cells from the top, then the rest in the next row
        for (int i = 0; i < c.cells; ++i) grid_.MarkRect({(i % 32) * 16 + 1, (i / 32) * 20 + 1, (i % 32) * 16 + 2, (i / 32) * 20 + 2});
        // Each small rectangle has to mark exactly one cell, otherwise the cases would not sit on
        // either side of the limit.
        ASSERT_EQ(grid_.Area(), static_cast<uint32_t>(c.cells) * 320);
        DisplayPresent(&surface_, &grid_);
        const int rows = c.cells / 32, rest = c.cells % 32;
        // For 321 cells this is 10 full rows, y below 200, and one more cell, x below 16 in the
        // next 20 lines.
        auto marked = [&](int x, int y) { return y < rows * 20 || (y < rows * 20 + 20 && x < rest * 16); };
        const int copied = c.full ? CheckDevice(device, c.orientation, Everything)
                                  : CheckDevice(device, c.orientation, marked);
        EXPECT_GT(copied, 0) << c.orientation << " " << c.cells;
        if (c.full) {
            EXPECT_EQ(copied, W * H);
        }
        // The device is local to the loop body and must be unbound before it is destroyed.
        TearDown();
    }
}

TEST_F(DisplayTest, MoreThanThirtyRectanglesCopyEverything) {
    for (int rects : {30, 31}) {
        FakeDevice device(W, H, 2, 960);
        Open(1, &device);
        // cells two columns apart in rows 0 and 2: one rectangle each, no bands merge
        for (int i = 0; i < rects; ++i) grid_.MarkRect({(i % 15) * 32 + 1, (i / 15) * 40 + 1, (i % 15) * 32 + 2, (i / 15) * 40 + 2});
        RectList list;
        grid_.ToRects(list, {0, 0, W, H});
        // Confirms that nothing was merged, so that the present really sees 30 or 31 rectangles.
        ASSERT_EQ(list.Count(), rects);
        DisplayPresent(&surface_, &grid_);
        if (rects == 31) {
            EXPECT_EQ(CheckDevice(device, 1, Everything), W * H);
        } else {
            auto first30 = [&](int x, int y) {
                const int col = x / 16, row = y / 20;
                return col % 2 == 0 && (row == 0 || row == 2);
            };
            EXPECT_EQ(CheckDevice(device, 1, first30), 30 * 320);
        }
        TearDown();
    }
}

TEST_F(DisplayTest, TurnedOrientationsMapRectanglesAndPixels) {
    // orientation 2: {0, 0, 16, 20} goes to device {0, 464, 20, 480}
    {
        FakeDevice device(H, W, 2, 1280);
        Open(2, &device);
        grid_.MarkRect({0, 0, 15, 19});
        DisplayPresent(&surface_, &grid_);
        EXPECT_EQ(CheckDevice(device, 2, Inside({0, 0, 16, 20})), 320);
        // Here the device column is the picture's y and the device row is 479 - x, so (15, 0)
        // lands on (0, 464) and (0, 19) on (19, 479).
        EXPECT_EQ(device.At(0, 464), PixelValue(15, 0));
        EXPECT_EQ(device.At(19, 479), PixelValue(0, 19));
        EXPECT_EQ(device.At(20, 479), UNTOUCHED);
        TearDown();
    }
    // orientation 4: {0, 0, 16, 20} goes to device {620, 0, 640, 16}
    {
        FakeDevice device(H, W, 2, 1280);
        Open(4, &device);
        grid_.MarkRect({0, 0, 15, 19});
        DisplayPresent(&surface_, &grid_);
        EXPECT_EQ(CheckDevice(device, 4, Inside({0, 0, 16, 20})), 320);
        // The other turn takes column 639 - y and row x, so (0, 19) lands on (620, 0) and (15, 0)
        // on (639, 15).
        EXPECT_EQ(device.At(620, 0), PixelValue(0, 19));
        EXPECT_EQ(device.At(639, 15), PixelValue(15, 0));
        TearDown();
    }
    // the whole picture, both turns, through the tiled copy
    for (int o : {2, 4}) {
        FakeDevice device(H, W, 2, 1280);
        Open(o, &device);
        grid_.MarkAll();
        DisplayPresent(&surface_, &grid_);
        EXPECT_EQ(CheckDevice(device, o, Everything), W * H) << o;
        TearDown();
    }
}

TEST_F(DisplayTest, OtherDevicePitches) {
    struct Case { int orientation, width, height, xStride, yStride; };
    // The strides are bytes from one pixel to the next along x and y. With 1280 and -2, neighbours
    // in a row lie 640 pixels apart in memory and the lines run backwards.
    const Case cases[] = {
        {1, 480, 640, 2, 1024},    // wider rows than the picture
        {1, 480, 640, 1280, -2},   // a frame buffer stored turned
        {1, 480, 640, -2, -960},   // stored upside down
        {2, 640, 480, -2, 1280},
        {4, 640, 480, 960, 2},
    };
    for (const Case &c : cases) {
        for (bool all : {false, true}) {
            FakeDevice device(c.width, c.height, c.xStride, c.yStride);
            Open(c.orientation, &device);
            if (all) grid_.MarkAll();
            else grid_.MarkRect({200, 300, 260, 330});
            DisplayPresent(&surface_, &grid_);
            const int copied = all ? CheckDevice(device, c.orientation, Everything)
                                   : CheckDevice(device, c.orientation, Inside({192, 300, 272, 340}));
            // The marked rectangle touches columns 12 to 16 and rows 15 and 16, which makes 5 * 16
            // = 80 by 2 * 20 = 40 pixels.
            EXPECT_EQ(copied, all ? W * H : 80 * 40) << c.xStride << "," << c.yStride;
            TearDown();
        }
    }
}

TEST_F(DisplayTest, SmallerDeviceShowsTheTopLeftPartOnly) {
    for (int o : {1, 2, 4}) {
        FakeDevice device(300, 200, 2, 600);
        Open(o, &device);
        grid_.MarkAll();
        DisplayPresent(&surface_, &grid_);
        EXPECT_EQ(CheckDevice(device, o, Everything), 300 * 200) << o;
        TearDown();
        // partly dirty, across the device's corner: {280, 180, 330, 230} upright and turned
        // the first way, {190, 330, 210, 350} turned the other (cells included)
        FakeDevice device2(300, 200, 2, 600);
        Open(o, &device2);
        const Rect dirty = o == 4 ? Rect{190, 330, 210, 350} : Rect{280, 180, 330, 230};
        // The marked rectangles widened to whole cells of 16 x 20: 190 goes down to 176 and 350 up
        // to 360.
        const Rect cells = o == 4 ? Rect{176, 320, 224, 360} : Rect{272, 180, 336, 240};
        grid_.MarkRect(dirty);
        DisplayPresent(&surface_, &grid_);
        // Part of the area falls outside the device, so no exact count is given; CheckDevice still
        // requires each device pixel inside the cells to be copied and the others to be untouched.
        EXPECT_GT(CheckDevice(device2, o, Inside(cells)), 0) << o;
        TearDown();
    }
}

TEST_F(DisplayTest, PresentsIntoThePlatformDeviceBuffer) {
    platform::Platform platform(std::make_unique<platform::VirtualClock>(), platform::CreateHeadlessVideo());
    platform::SetCurrent(&platform);
    // With no device set, the present goes to the buffer of the current platform.
    Open(1, nullptr);
    grid_.MarkRect({0, 0, 1, 1});
    DisplayPresent(&surface_, &grid_);
    const uint16_t *device = platform.Device().Pixels();
    // The last pixel of the one marked cell; the next check looks at the line just below it, which
    // must still be 0.
    EXPECT_EQ(device[19 * 480 + 15], PixelValue(15, 19));
    EXPECT_EQ(device[20 * 480], 0);
    grid_.MarkAll();
    DisplayPresent(&surface_, &grid_);
    EXPECT_EQ(device[639 * 480 + 479], PixelValue(479, 639));
    // The platform is local to this test, so the global pointer must not outlive it.
    platform::SetCurrent(nullptr);
}

TEST_F(DisplayTest, WithoutADeviceThePresentOnlyCleansTheGrid) {
    // Unlike the test before, this one sets no current platform either, so there is nowhere to
    // copy to, yet the grid must not stay dirty.
    Open(1, nullptr);
    grid_.MarkAll();
    DisplayPresent(&surface_, &grid_);
    EXPECT_TRUE(grid_.IsClean());
}
