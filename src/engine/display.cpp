/*
 * Holds the back buffer from open to close and pushes its changed part to the platform's device
 * picture. DisplayPresent copies the grid's marked rectangle and then resets the grid, so drawing
 * has to mark what it touched before the present. Orientation and stylus mode are also kept in
 * file-level state, which outlives the surface.
 */
#include "engine/display.h"

#include <cstring>

#include "engine/memory.h"
#include "engine/screen.h"
#include "engine/screenmanager.h"
#include "platform/platform.h"

namespace engine {

namespace {
int g_orientation = 1;
int g_stylusMode = 0;
}  // namespace

DisplaySurface *DisplayOpen(DisplaySurface *out, int orientation, int width, int height) {
    out->width = width;
    out->height = height;
    out->bitsPerPixel = 16;
    out->xPitch = 2;
    out->yPitch = width * 2;
    out->orientation = orientation;
    out->stylusMode = 0;
    out->pixels = static_cast<uint16_t *>(Allocate(width * height * 2));
    g_orientation = orientation;
    g_stylusMode = 0;
    return out;
}

void DisplayClose(DisplaySurface *surface) {
    Free(surface->pixels);
    // A later present sees the null and skips its copy, and a second close only hands Free a null.
    surface->pixels = nullptr;
}

void DisplayGetBuffer(const DisplaySurface *surface, uint16_t **out) { *out = surface->pixels; }

void DisplayPresent(DisplaySurface *surface, DirtyGrid *grid) {
    if (platform::HasCurrent() && surface->pixels && !grid->IsClean()) {
        platform::DeviceBuffer &device = platform::Current().Device();
        Rect r;
        // The two surfaces may differ in size; clipping to the smaller of each dimension keeps the
        // row copies inside both.
        if (IntersectRect(r, grid->Marked(), {0, 0, std::min(surface->width, device.Width()),
                                              std::min(surface->height, device.Height())})) {
            for (int y = r.top; y < r.bottom; ++y)
                std::memcpy(device.Pixels() + y * device.Pitch() + r.left, surface->pixels + y * surface->width + r.left,
                            static_cast<size_t>(r.Width()) * 2);
            platform::Current().ShowDevice();
        }
    }
    // Init keeps the extent and empties the marks, even when nothing could be copied, so those
    // marks do not carry over to a later present.
    grid->Init(grid->Extent());
}

void DisplayForceRefresh(DisplaySurface *) {
    if (Screen *screen = CurrentScreen()) screen->Grid().MarkAll();
}

int DisplayOrientation() { return g_orientation; }
int DisplayStylusMode() { return g_stylusMode; }

}  // namespace engine
