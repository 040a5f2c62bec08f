#include "lib/menugenerator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "lib/datasetgenerators.h"
#include "lib/sprwriter.h"

namespace tools {

namespace {

constexpr uint32_t KEY = 0xFF00FF;
constexpr int BOX = 16;
constexpr int SLIDER_WIDTH = 160, SLIDER_HEIGHT = 16, SLIDER_STEPS = 8;
constexpr int VOLUME_STEPS = 5;  // the battle's pause page: volumes 0 to 4
constexpr int BUTTON_WIDTH = 96, BUTTON_HEIGHT = 28;
constexpr int SHIP_WIDTH = 96, SHIP_HEIGHT = 56;

uint32_t Rgb(int r, int g, int b) { return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b); }

bool Border(int x, int y, int w, int h) { return x == 0 || y == 0 || x == w - 1 || y == h - 1; }

// An empty box (frame 0) and a ticked one (frame 1).
uint32_t PaintCheck(int f, int x, int y) {
    if (Border(x, y, BOX, BOX)) return Rgb(150, 170, 210);
    if (x == 1 || y == 1) return Rgb(40, 50, 80);
    // the tick: a short stroke down to the right, then a long one up
    const bool tick = (x >= 3 && x <= 6 && std::abs(y - (x + 5)) <= 1) || (x >= 6 && x <= 12 && std::abs(y - (17 - x)) <= 1);
    if (f == 1 && tick) return Rgb(255, 230, 90);
    return Rgb(20, 28, 50);
}

// A ring (frame 0) and a ring with a dot (frame 1).
uint32_t PaintRadio(int f, int x, int y) {
    const double d = std::hypot(x - 7.5, y - 7.5);
    if (d > 7.6) return KEY;
    if (d > 6.0) return Rgb(150, 170, 210);
    if (f == 1 && d < 3.6) return Rgb(255, 230, 90);
    return Rgb(20, 28, 50);
}

// Three states: one, two or three bars lit.
uint32_t PaintStates(int f, int x, int y) {
    if (Border(x, y, BOX, BOX)) return Rgb(150, 170, 210);
    const int bar = (x - 2) / 4;
    const bool inBar = x >= 2 && x <= 13 && (x - 2) % 4 < 3 && y >= 12 - bar * 4 && y <= 13;
    if (inBar) return bar <= f ? Rgb(90, 230, 120) : Rgb(40, 60, 50);
    return Rgb(20, 28, 50);
}

// A bar filled to position f of STEPS, with a knob at the fill's end.
template <int STEPS>
uint32_t PaintSlider(int f, int x, int y) {
    const int fill = 4 + (SLIDER_WIDTH - 8) * f / (STEPS - 1);
    if (std::abs(x - fill) <= 2) return Rgb(255, 240, 200);
    if (y < 5 || y > 10) return KEY;
    if (y == 5 || y == 10) return Rgb(150, 170, 210);
    if (x < fill) return Rgb(60 + x, 120 + x / 2, 230);
    return Rgb(20, 28, 50);
}

// A frame of the picture's size drawn over what has the focus.
uint32_t PaintBoxFocus(int, int x, int y) { return Border(x, y, BOX, BOX) ? Rgb(255, 230, 90) : KEY; }
uint32_t PaintSliderFocus(int, int x, int y) {
    return (y == 3 || y == 12) && x >= 2 && x < SLIDER_WIDTH - 2 ? Rgb(255, 230, 90) : KEY;
}

// A rounded plate in three looks: normal, focused, disabled.
uint32_t PaintButton(int f, int x, int y) {
    const int dx = std::min(x, BUTTON_WIDTH - 1 - x), dy = std::min(y, BUTTON_HEIGHT - 1 - y);
    if (dx + dy < 3) return KEY;
    const bool edge = dx == 0 || dy == 0 || dx + dy == 3;
    const uint32_t rim[3] = {Rgb(150, 170, 210), Rgb(255, 230, 90), Rgb(90, 90, 100)};
    if (edge) return rim[f];
    // an arrow pointing right in the middle
    const int ax = x - BUTTON_WIDTH / 2 + 8, ay = std::abs(y - BUTTON_HEIGHT / 2);
    if (ax >= 0 && ax < 16 && ay <= (16 - ax) / 2) return f == 2 ? Rgb(120, 120, 130) : Rgb(240, 240, 255);
    const int shade = 40 + 40 * y / BUTTON_HEIGHT;
    return f == 1 ? Rgb(shade + 30, shade + 30, 120) : Rgb(shade / 2, shade / 2 + 10, shade + 30);
}

// Three ships on framed dark panels: a dart, a wide wing and a heavy hull, each its own colour.
template <int Ship>
uint32_t PaintShip(int, int x, int y) {
    const int cx = SHIP_WIDTH / 2, dx = std::abs(x - cx);
    bool hull = false;
    if (Ship == 0) hull = y >= 6 && y < 50 && dx <= (y - 6) / 3;
    if (Ship == 1) hull = (y >= 10 && y < 46 && dx <= 6) || (y >= 26 && y < 40 && dx <= 44 - (y - 26));
    if (Ship == 2) hull = y >= 8 && y < 50 && dx <= 14 + (y > 30 ? 8 : 0);
    if (!hull) return x == 0 || y == 0 || x == SHIP_WIDTH - 1 || y == SHIP_HEIGHT - 1 ? Rgb(70, 90, 140) : Rgb(8, 14, 34);
    const uint32_t colours[3] = {Rgb(120, 200, 255), Rgb(255, 160, 80), Rgb(170, 230, 120)};
    const uint32_t c = colours[Ship];
    const int light = 60 + 40 * (SHIP_HEIGHT - y) / SHIP_HEIGHT;
    return Rgb(((c >> 16) & 0xFF) * light / 100, ((c >> 8) & 0xFF) * light / 100, (c & 0xFF) * light / 100);
}

// The demo page's background: a deep blue gradient with a grid and a few stars.
uint32_t PaintBackground(int, int x, int y) {
    if ((x * 7919 + y * 104729) % 997 == 0) return Rgb(220, 220, 255);
    if (x % 40 == 0 || y % 40 == 0) return Rgb(16, 24, 52);
    return Rgb(4, 8 + y / 32, 24 + y / 10);
}

uint32_t PaintRuler(int, int x, int y) {
    const int level = 255 - std::abs(x - 220) * 255 / 220;
    return y == 0 ? Rgb(level / 2, level * 3 / 4, level) : Rgb(level / 4, level / 3, level / 2);
}

std::string Bytes(const std::vector<uint8_t> &b) { return std::string(b.begin(), b.end()); }

bool WritePicture(const std::filesystem::path &staging, const std::string &name, const BmpPicture &picture,
                  int frameHeight) {
    const std::vector<uint8_t> bmp = WriteBmp(picture);
    if (bmp.empty()) return false;
    SprDefinition def;
    def.bmp = name + ".bmp";  // beside the definition
    def.stripes = frameHeight;
    def.defFlagNames = "TRANS_COLOR";
    return WriteStagedFile(staging, "ui/" + name + ".bmp", Bytes(bmp)) &&
           WriteStagedFile(staging, "ui/" + name + ".spr", WriteSpr(def));
}

}  // namespace

BmpPicture PaintFrames(int w, int h, int frames, uint32_t (*paint)(int f, int x, int y)) {
    BmpPicture p;
    p.width = w;
    p.height = h * frames;
    p.bitsPerPixel = 24;
    p.pixels.resize(static_cast<size_t>(p.width) * p.height);
    for (int f = 0; f < frames; ++f)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) p.pixels[static_cast<size_t>(f * h + y) * w + x] = 0xFF000000u | paint(f, x, y);
    return p;
}

bool GenerateMenuPictures(const std::filesystem::path &staging) {
    struct Picture {
        const char *name;
        int w, h, frames;
        uint32_t (*paint)(int, int, int);
    } pictures[] = {
        {"ui_check", BOX, BOX, 2, PaintCheck},
        {"ui_radio", BOX, BOX, 2, PaintRadio},
        {"menu_states", BOX, BOX, 3, PaintStates},
        {"menu_slider", SLIDER_WIDTH, SLIDER_HEIGHT, SLIDER_STEPS, PaintSlider<SLIDER_STEPS>},
        {"menu_volume", SLIDER_WIDTH, SLIDER_HEIGHT, VOLUME_STEPS, PaintSlider<VOLUME_STEPS>},
        {"menu_focus_box", BOX, BOX, 1, PaintBoxFocus},
        {"menu_focus_bar", SLIDER_WIDTH, SLIDER_HEIGHT, 1, PaintSliderFocus},
        {"menu_button", BUTTON_WIDTH, BUTTON_HEIGHT, 3, PaintButton},
    };
    for (const Picture &p : pictures) {
        if (!WritePicture(staging, p.name, PaintFrames(p.w, p.h, p.frames, p.paint), p.frames > 1 ? p.h : 0))
            return false;
    }
    uint32_t (*const ships[3])(int, int, int) = {PaintShip<0>, PaintShip<1>, PaintShip<2>};
    for (int i = 0; i < 3; ++i) {
        const std::vector<uint8_t> ship = WriteBmp(PaintFrames(SHIP_WIDTH, SHIP_HEIGHT, 1, ships[i]));
        if (!WriteStagedFile(staging, "ui/menu_ship" + std::to_string(i + 1) + ".bmp", Bytes(ship))) return false;
    }
    // the ruler is an image under its own name; the loaders go by its contents
    return WriteStagedFile(staging, "ui/menu_back.bmp", Bytes(WriteBmp(PaintFrames(480, 640, 1, PaintBackground)))) &&
           WriteStagedFile(staging, "ruler.zbm", Bytes(WriteBmp(PaintFrames(440, 2, 1, PaintRuler))));
}

}  // namespace tools
