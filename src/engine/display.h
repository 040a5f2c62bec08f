#pragma once
// The display: the 480 by 640 RGB565 back buffer that every frame is drawn into, and the
// present that copies its changed area to the device picture shown in the window.
// (This first form copies the marked area's bounding rectangle, upright only.)

#include <cstdint>

#include "engine/dirtygrid.h"

namespace engine {

struct DisplaySurface {
    uint16_t *pixels = nullptr;  // width x height, rows top to bottom; owned by the surface
    int width = 0;
    int height = 0;
    int bitsPerPixel = 16;
    int xPitch = 2;
    int yPitch = 0;
    int orientation = 1;
    int stylusMode = 0;
};

// Makes the back buffer (not cleared) and records orientation; returns out.
DisplaySurface *DisplayOpen(DisplaySurface *out, int orientation, int width, int height);
// Frees the back buffer.
void DisplayClose(DisplaySurface *surface);
// The back buffer's pixel pointer.
void DisplayGetBuffer(const DisplaySurface *surface, uint16_t **out);
// Copies the grid's marked area to the device, shows it, and leaves the grid clean.
void DisplayPresent(DisplaySurface *surface, DirtyGrid *grid);
// Marks the whole current screen so the next present copies everything.
void DisplayForceRefresh(DisplaySurface *surface);

// What the last DisplayOpen recorded, for the stylus and direction-pad rotation.
int DisplayOrientation();
int DisplayStylusMode();

}  // namespace engine
