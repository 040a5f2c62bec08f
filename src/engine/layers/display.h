#pragma once
// The display: the RGB565 back buffer that every frame is drawn into, and the present that
// copies the current screen's dirty rectangles of it to the device frame buffer, pixel for
// pixel, turned to the device's orientation by pitch arithmetic. The device is the
// platform's persistent device buffer (shown in the window after each present) unless a
// test installs another.

#include <cstdint>

#include "engine/layers/dirtygrid.h"

namespace engine {

struct DisplaySurface {
    uint16_t *pixels = nullptr;  // width x height, rows top to bottom; owned by the surface
    int width = 0;
    int height = 0;
    int bitsPerPixel = 16;
    int xPitch = 2;
    int yPitch = 0;  // width x 2
};

// A device frame buffer: pixel (x, y) at frame + x * xStride + y * yStride bytes, for x below
// width and y below height.
struct RawFrameBufferInfo {
    int format = 0;
    int bitsPerPixel = 16;
    uint8_t *frame = nullptr;
    int xStride = 2;
    int yStride = 0;
    int width = 0;
    int height = 0;
};

// Orientations: 1 upright; 2 and 4 the two quarter turns. With 2, device pixel (u, v) shows
// back-buffer pixel (width - 1 - v, u); with 4 it shows (v, height - 1 - u).
constexpr int DISPLAY_UPRIGHT = 1;
constexpr int DISPLAY_TURNED_2 = 2;
constexpr int DISPLAY_TURNED_4 = 4;

// Above this many dirty rectangles the present copies the whole buffer in one pass.
constexpr int DISPLAY_MAX_RECTS = 30;

// Records the orientation and makes the back buffer (not cleared); returns out.
DisplaySurface *DisplayOpen(DisplaySurface *out, int orientation, int width, int height);
// Frees the back buffer.
void DisplayClose(DisplaySurface *surface);
// The back buffer's pixel pointer.
void DisplayGetBuffer(const DisplaySurface *surface, uint16_t **out);
// Copies the grid's rectangles of the back buffer to the device (the whole buffer when more
// than a third of an upright screen, two thirds of a turned one, or more than 30 rectangles
// are dirty), shows the device picture and leaves the grid clean. Nothing is written outside
// the device's extent. An exception while presenting is a fatal report.
void DisplayPresent(DisplaySurface *surface, DirtyGrid *grid);
// Marks the whole current screen so that the next present copies everything.
void DisplayForceRefresh(DisplaySurface *surface);

// What the last DisplayOpen recorded, for the stylus and direction-pad rotation. The stylus
// mode is always 0: the platform reports the stylus in back-buffer coordinates.
int DisplayOrientation();
int DisplayStylusMode();

// Test hook: presents go to device instead of the platform's device buffer (null restores
// the platform's). The device is not owned and must outlive its use.
void SetDisplayDevice(const RawFrameBufferInfo *device);

}  // namespace engine
