#pragma once
// A demo screen of the 2D compositor: a ship sprite from a BMP strip flies an animated loop
// over a patterned backdrop, a glow from an "RL" image sits where the stylus last touched,
// and only the rectangles they leave and enter are redrawn and presented.

#include <cstdint>

namespace engine {
class Screen;
struct DisplaySurface;
}  // namespace engine

namespace demo {

// The screen "IMAGES"; its pictures are "gfx\demo\ship.spr" and "gfx\demo\glow.spr".
engine::Screen *MakeImageDemoScreen(engine::DisplaySurface *display);

// The backdrop's pixel at (x, y).
uint16_t ImageDemoBackdrop(int x, int y);

// Where the sprites are while the screen is entered, for tests.
struct ImageDemoState {
    int ticks = 0;
    int shipX = 0, shipY = 0, shipFrame = 0;
    int glowX = 0, glowY = 0;
};
const ImageDemoState *CurrentImageDemo();

}  // namespace demo
