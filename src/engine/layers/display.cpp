/*
 * Owns the 16-bit back buffer and copies its changed parts to the device frame buffer. A present
 * turns the grid's marked cells into rectangles, maps each to device coordinates, clips it to the
 * device and copies it. Turning needs no copy loop of its own, because the back buffer is
 * described by a start and pitches that follow the device's axes. Orientation and installed device
 * are shared by all surfaces, so the last DisplayOpen decides for later presents.
 */
#include "engine/layers/display.h"

#include "engine/core/fatal.h"
#include "engine/core/memory.h"
#include "engine/blit/pixelcopy.h"
#include "engine/layers/rectlist.h"
#include "engine/shell/screen.h"
#include "engine/shell/screenmanager.h"
#include "platform/platform.h"

namespace engine {

namespace {

int g_orientation = DISPLAY_UPRIGHT;
// Read again at each present, so changes to the caller's object count from the next one.
const RawFrameBufferInfo *g_testDevice = nullptr;

// The device frame buffer of this present: the installed one, else the platform's device
// buffer (its raw frame buffer). False when there is no device to present to.
bool CurrentDevice(RawFrameBufferInfo &out, bool &isPlatformBuffer) {
    isPlatformBuffer = false;
    if (g_testDevice) {
        out = *g_testDevice;
        return out.frame != nullptr;
    }
    if (!platform::HasCurrent()) return false;
    platform::DeviceBuffer &device = platform::Current().Device();
    out.format = 0;
    out.bitsPerPixel = 16;
    out.frame = reinterpret_cast<uint8_t *>(device.Pixels());
    out.xStride = 2;
    // Strides are in bytes, hence the 2 bytes per pixel.
    out.yStride = device.Pitch() * 2;
    out.width = device.Width();
    out.height = device.Height();
    isPlatformBuffer = true;
    return true;
}

// The back buffer addressed in device coordinates for the orientation.
SurfaceDesc BackBufferForDevice(const DisplaySurface &s, int orientation) {
    SurfaceDesc d;
    d.bitsPerPixel = s.bitsPerPixel;
    uint8_t *base = reinterpret_cast<uint8_t *>(s.pixels);
    if (orientation == DISPLAY_TURNED_2) {
        // Starts at the last pixel of the first row, 478 bytes in for a 240 x 320 buffer. A step
        // right on the device is one row down here, and a step down is one pixel left.
        d.pixels = base + static_cast<intptr_t>(s.width - 1) * s.xPitch;
        d.xPitch = s.yPitch;
        d.yPitch = -s.xPitch;
    } else if (orientation == DISPLAY_TURNED_4) {
        // Starts at the first pixel of the last row; a step right on the device is one row up
        // here.
        d.pixels = base + static_cast<intptr_t>(s.height - 1) * s.yPitch;
        d.xPitch = -s.yPitch;
        d.yPitch = s.xPitch;
    } else {
        d.pixels = base;
        d.xPitch = s.xPitch;
        d.yPitch = s.yPitch;
    }
    return d;
}

// Must agree with BackBufferForDevice. In a 240 x 320 buffer {10, 20, 30, 50} becomes {20, 210,
// 50, 230} with orientation 2 and {270, 10, 300, 30} with 4.
Rect DeviceRect(const Rect &r, const DisplaySurface &s, int orientation) {
    if (orientation == DISPLAY_TURNED_2) return {r.top, s.width - r.right, r.bottom, s.width - r.left};
    if (orientation == DISPLAY_TURNED_4) return {s.height - r.bottom, r.left, s.height - r.top, r.right};
    return r;
}

void Present(DisplaySurface &s, DirtyGrid &grid) {
    const Rect clip = {0, 0, s.width, s.height};
    RawFrameBufferInfo device;
    bool isPlatformBuffer = false;
    if (!s.pixels || !CurrentDevice(device, isPlatformBuffer)) {
        // With nowhere to copy to, the marks are discarded, not kept for a later present.
        grid.Init(clip);
        return;
    }

    SurfaceDesc deviceDesc;
    deviceDesc.bitsPerPixel = device.bitsPerPixel;
    deviceDesc.xPitch = device.xStride;
    deviceDesc.yPitch = device.yStride;
    deviceDesc.pixels = device.frame;
    const SurfaceDesc back = BackBufferForDevice(s, g_orientation);

    // Past these limits one pass over everything is cheaper than many small copies.
    const uint32_t pixels = static_cast<uint32_t>(s.width) * static_cast<uint32_t>(s.height);
    // 240 x 320 is 76800 pixels, so the limit is 25600 upright and 51200 turned. Area counts whole
    // cells, including parts beyond the buffer's edge.
    const uint32_t limit = g_orientation == DISPLAY_UPRIGHT ? pixels / 3 : 2 * pixels / 3;
    if (grid.Area() > limit) grid.MarkAll();
    RectList rects;
    grid.ToRects(rects, clip);
    if (rects.Count() > DISPLAY_MAX_RECTS) {
        rects.Free();
        // With all masks full, the rows form one band with one run, so ToRects gives a single
        // rectangle cut to clip.
        grid.MarkAll();
        grid.ToRects(rects, clip);
    }
    const bool whole = rects.Count() == 1 &&
                       static_cast<int64_t>(rects[0].right) * rects[0].bottom == static_cast<int64_t>(pixels);

    const Rect extent = {0, 0, device.width, device.height};
    bool copied = false;
    for (const Rect &r : rects) {
        const Rect wanted = DeviceRect(r, s, g_orientation);
        Rect onDevice;
        // This also skips the empty rectangles that ToRects appends for cells outside clip.
        if (!IntersectRect(onDevice, wanted, extent)) continue;
        CopyRect16(back, deviceDesc, onDevice, whole && onDevice == wanted);
        copied = true;
    }
    grid.Init(clip);
    // An installed device, or a present that copied nothing, leaves the window as it is.
    if (copied && isPlatformBuffer) platform::Current().ShowDevice();
}

}  // namespace

DisplaySurface *DisplayOpen(DisplaySurface *out, int orientation, int width, int height) {
    g_orientation = orientation;
    out->width = width;
    out->height = height;
    out->bitsPerPixel = 16;
    out->xPitch = 2;
    out->yPitch = width * 2;
    // Replaces the pointer without freeing it, so an open surface must be closed before it is
    // opened again.
    out->pixels = static_cast<uint16_t *>(Allocate(width * height * 2));
    return out;
}

void DisplayClose(DisplaySurface *surface) {
    Free(surface->pixels);
    // With null pixels, a later present only clears the grid.
    surface->pixels = nullptr;
}

void DisplayGetBuffer(const DisplaySurface *surface, uint16_t **out) { *out = surface->pixels; }

void DisplayPresent(DisplaySurface *surface, DirtyGrid *grid) {
    try {
        Present(*surface, *grid);
    } catch (...) {
        FatalAssert(u"display.cpp", __LINE__, u"Exception in EndPaint", nullptr, nullptr);
    }
}

// The surface is not used: the marks belong to the current screen's grid, and without a current
// screen nothing happens.
void DisplayForceRefresh(DisplaySurface *) {
    if (Screen *screen = CurrentScreen()) screen->Grid().MarkAll();
}

int DisplayOrientation() { return g_orientation; }
int DisplayStylusMode() { return 0; }

void SetDisplayDevice(const RawFrameBufferInfo *device) { g_testDevice = device; }

}  // namespace engine
