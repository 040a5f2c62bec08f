#include "lib/hangargenerator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "lib/datasetgenerators.h"
#include "lib/menuart.h"

namespace tools {

namespace {

using namespace menuart;

// The page's geometry: the layout block and the pictures are made from the same numbers.
constexpr int AREA_H = 300;  // the 3D area, as [GENERAL] general_area_sy gives it
constexpr int PAGE_H = H - BAR_H;
constexpr int ROW_X = 44, ROW_Y = 314, ROW_DY = 26, ARROW_X = 12, SEL_DY = 2;
constexpr int STAT_TEXT_X = 20, STAT_Y = 434, STAT_DY = 22, SLIDER_X = 104, SLIDER_DY = 2;
constexpr int BAY_X = 262, BAY_Y = 428, BAY_DY = 56, BAY_PIC_DY = 14, BAY_TEXT_X = 318, BAY_TEXT_DY = 24;
constexpr int MINI_X = 356, MINI_Y = 46, MINI_W = 116, MINI_H = 26;
// The previewed ships: centred, a little below the middle of the area, 26 units ahead.
constexpr int64_t CENTRE_X = 0, CENTRE_Y = 0x9000, CENTRE_Z = 26 * 65536;

struct Box {
    int left, top, right, bottom;
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool OnEdge(int x, int y) const {
        return Contains(x, y) && (x == left || x == right - 1 || y == top || y == bottom - 1);
    }
};

constexpr Box ROWS_PANEL = {8, ROW_Y - 10, W - 8, ROW_Y + 4 * ROW_DY + 2};
constexpr Box STATS_PANEL = {8, STAT_Y - 12, 246, STAT_Y + 5 * STAT_DY + 6};
constexpr Box BAYS_PANEL = {252, BAY_Y - 6, W - 8, BAY_Y + 2 * BAY_DY + BAY_PIC_DY + HANGAR_WEAPON_H + 8};

Box BayFrame(int b) {
    const int y = BAY_Y + b * BAY_DY + BAY_PIC_DY;
    return {BAY_X - 3, y - 3, BAY_X + HANGAR_WEAPON_W + 3, y + HANGAR_WEAPON_H + 3};
}

// The bay of the hangar in perspective, seen from its mouth: ceiling lights, a back wall of
// panels with a glowing door frame, and a gridded deck, all dark so the ship stands out.
uint32_t HangarBay(int x, int y) {
    constexpr double VX = W / 2.0, VY = 150.0;  // the vanishing point
    constexpr Box WALL = {120, 82, 360, 196};
    if (WALL.Contains(x, y)) {
        uint32_t c = Mix(Rgb(22, 28, 44), Rgb(34, 42, 62), (y - WALL.top) / 114.0);
        if ((y - WALL.top) % 19 == 0 || (x - WALL.left) % 40 == 0) c = Mix(c, Rgb(60, 76, 104), 0.5);
        if (std::abs(x - VX) < 52 && y > 108) c = Mix(c, Rgb(8, 10, 18), 0.7);  // the door
        if (std::abs(std::abs(x - VX) - 52) < 1.5 && y > 108) c = Rgb(90, 170, 230);
        if (y < 108 && y > 104 && std::abs(x - VX) < 52) c = Rgb(90, 170, 230);
        return c;
    }
    const double dx = x - VX, dy = y - VY;
    if (y >= WALL.bottom) {
        // The deck: lines that run to the vanishing point, and cross lines closer together
        // toward the back.
        const double depth = 46.0 / std::max(1.0, dy);
        const double along = dx / std::max(1.0, dy);
        const double cross = std::abs(std::fmod(depth * 12.0, 1.0) - 0.5);
        const double run = std::abs(std::fmod(along * 3.0 + 100.5, 1.0) - 0.5);
        uint32_t c = Mix(Rgb(16, 18, 28), Rgb(36, 40, 56), dy / 150.0);
        if (run > 0.47 || cross > 0.46) c = Mix(c, Rgb(70, 110, 150), 0.45);
        if (std::abs(along) < 0.03) c = Mix(c, Rgb(255, 190, 70), 0.5);  // the launch line
        return c;
    }
    if (y < WALL.top) {
        // The ceiling with rows of lights.
        const double depth = 68.0 / std::max(1.0, -dy);
        uint32_t c = Mix(Rgb(10, 12, 20), Rgb(26, 30, 44), -dy / 150.0);
        const double band = std::abs(std::fmod(depth * 4.0, 1.0) - 0.5);
        const double lane = std::abs(dx / std::max(1.0, -dy));
        if (band > 0.42 && (std::abs(lane - 0.6) < 0.06 || std::abs(lane - 1.4) < 0.06))
            c = Mix(c, Rgb(220, 235, 255), 0.7);
        return c;
    }
    // The side walls: ribs toward the back.
    const double depth = 120.0 / std::max(1.0, std::abs(dx));
    uint32_t c = Mix(Rgb(14, 16, 26), Rgb(30, 34, 50), std::abs(dx) / 240.0);
    if (std::abs(std::fmod(depth * 6.0, 1.0) - 0.5) > 0.45) c = Mix(c, Rgb(56, 70, 96), 0.6);
    return c;
}

// The page under the sprites: the hangar bay with the title above the 3D area, and below it
// the panels of the ship rows, the stats and the three weapon bays with their frames.
BmpPicture HangarPicture() {
    BmpPicture p = Picture(W, PAGE_H, [](int x, int y) {
        if (y < AREA_H) {
            uint32_t c = HangarBay(x, y);
            if (y < 40) c = Mix(c, Rgb(4, 6, 16), 0.55);
            if (y == 40 || y >= AREA_H - 2)
                c = Mix(Rgb(60, 120, 200), Rgb(200, 230, 255), 1.0 - std::abs(x - W / 2) / 240.0);
            return c;
        }
        uint32_t c = MenuBackground(x, y);
        for (const Box &panel : {ROWS_PANEL, STATS_PANEL, BAYS_PANEL}) {
            if (panel.OnEdge(x, y)) return Rgb(70, 120, 190);
            if (panel.Contains(x, y)) c = Mix(c, Rgb(10, 16, 34), 0.6);
        }
        for (int b = 0; b < 3; ++b) {
            const Box f = BayFrame(b);
            if (f.OnEdge(x, y)) return Rgb(120, 180, 240);
            if (f.Contains(x, y)) return Rgb(6, 10, 22);
        }
        for (int i = 0; i < 4; ++i)  // a faint rule under each ship row
            if (y == ROW_Y + i * ROW_DY + 21 && x > ROW_X - 4 && x < W - 40)
                c = Mix(c, Rgb(60, 90, 140), 0.5 * (1.0 - (x - ROW_X) / 480.0));
        return c;
    });
    Caption(p, W / 2, 8, "HANGAR", Rgb(255, 214, 90), 3);
    return p;
}

// The slider of a value: frame f lights the first f of 31 segments, cool to hot.
BmpPicture SliderStrip() {
    return Picture(HANGAR_SLIDER_W, HANGAR_SLIDER_H * HANGAR_SLIDER_FRAMES, [](int x, int yy) {
        const int f = yy / HANGAR_SLIDER_H, y = yy % HANGAR_SLIDER_H;
        if (y == 0 || y == HANGAR_SLIDER_H - 1 || x == 0 || x == HANGAR_SLIDER_W - 1) return Rgb(70, 110, 170);
        const int segment = (x - 3) / 4;
        if (x < 3 || (x - 3) % 4 == 3 || segment >= 31 || y < 2 || y > HANGAR_SLIDER_H - 3) return Rgb(8, 12, 24);
        const uint32_t hot = Mix(Mix(Rgb(60, 200, 255), Rgb(255, 230, 90), segment / 20.0), Rgb(255, 110, 60),
                                 (segment - 20) / 10.0);
        return segment < f ? Mix(hot, Rgb(255, 255, 255), y == 2 ? 0.35 : 0.0) : Rgb(24, 34, 56);
    });
}

double Dist(double x0, double y0, double x1, double y1, double px, double py) {
    const double vx = x1 - x0, vy = y1 - y0;
    const double t = std::clamp(((px - x0) * vx + (py - y0) * vy) / (vx * vx + vy * vy), 0.0, 1.0);
    return std::hypot(px - (x0 + t * vx), py - (y0 + t * vy));
}

// A missile lying to the right: body, nose, fins and a flame.
uint32_t Missile(double x, double y, double length, double radius, uint32_t body, uint32_t band) {
    const double cy = 15, x0 = 24 - length / 2, x1 = 24 + length / 2;
    if (x >= x0 && x <= x1 - radius * 2 && std::abs(y - cy) <= radius) {
        uint32_t c = Mix(body, Rgb(255, 255, 255), std::max(0.0, 0.5 - std::abs(y - cy + radius * 0.4) / radius));
        if (std::abs(x - (x0 + length * 0.35)) < 1.5) c = band;
        return c;
    }
    if (x > x1 - radius * 2 && x <= x1 && std::abs(y - cy) <= radius * (x1 - x) / (radius * 2)) return band;
    if (x >= x0 && x < x0 + 5 && std::abs(y - cy) <= radius + (x0 + 5 - x) * 0.9) return Mix(body, Rgb(0, 0, 0), 0.3);
    if (x < x0 && x > x0 - 7 && std::abs(y - cy) < (x - (x0 - 7)) * 0.45)
        return Mix(Rgb(255, 240, 150), Rgb(255, 90, 30), (x0 - x) / 7.0);
    return KEY;
}

// The weapon pictures: 0 a laser, 1 the pulse laser, 2 the ion gun, 3 a homing missile,
// 4 a torpedo, 5 the smart bomb, 6 any other missile.
uint32_t WeaponPixel(int frame, int x, int y) {
    const double px = x + 0.5, py = y + 0.5;
    switch (frame) {
        case 0:
        case 1:
        case 2: {
            const uint32_t beam = frame == 0 ? Rgb(255, 80, 60) : frame == 1 ? Rgb(255, 200, 80) : Rgb(90, 180, 255);
            // The emitter on the left, the beam to the right.
            if (px < 14 && std::abs(py - 15) < 6 && px > 4) return Mix(Rgb(90, 100, 120), Rgb(180, 190, 210), (15 - py) / 12 + 0.5);
            double d = std::abs(py - 15);
            if (frame == 2) d = std::abs(py - 15 - 4 * std::sin(px / 3.0));
            if (px >= 14 && px < 46) {
                if (frame == 1 && static_cast<int>(px) % 8 >= 5) return KEY;
                if (d < 1.2) return Rgb(255, 255, 240);
                if (d < 3.5) return Mix(beam, Rgb(255, 255, 255), 0.3);
            }
            return KEY;
        }
        case 3: return Missile(px, py, 34, 3, Rgb(200, 205, 215), Rgb(220, 50, 40));
        case 4: return Missile(px, py, 38, 4.5, Rgb(150, 160, 120), Rgb(240, 200, 60));
        case 5: {
            const double r = std::hypot(px - 24, py - 15);
            if (r < 8) return Mix(Rgb(255, 250, 200), Rgb(255, 120, 40), r / 8);
            for (int k = 0; k < 8; ++k) {
                const double a = k * 3.14159265 / 4;
                if (Dist(24 + 9 * std::cos(a), 15 + 9 * std::sin(a), 24 + 13 * std::cos(a), 15 + 13 * std::sin(a), px,
                         py) < 1.0)
                    return Rgb(255, 210, 90);
            }
            return KEY;
        }
        default: return Missile(px, py, 30, 3, Rgb(170, 175, 190), Rgb(90, 140, 220));
    }
}

BmpPicture WeaponStrip() {
    return Picture(HANGAR_WEAPON_W, HANGAR_WEAPON_H * HANGAR_WEAPON_FRAMES, [](int x, int yy) {
        return WeaponPixel(yy / HANGAR_WEAPON_H, x, yy % HANGAR_WEAPON_H);
    });
}

}  // namespace

const std::vector<WeaponPhaseEntry> &HangarWeaponPhases() {
    static const std::vector<WeaponPhaseEntry> entries = {{"lasergun", 0}, {"Pulse", 1},  {"Ion", 2},
                                                          {"Viper", 3},    {"Hornet", 4}, {"SmartBomb", 5}};
    return entries;
}

std::string WeaponPhaseIni(const std::vector<WeaponPhaseEntry> &entries) {
    std::string text = "[WEAPONPHASE]\n";
    for (const WeaponPhaseEntry &e : entries) text += "weapon = \"" + e.weapon + "\", " + std::to_string(e.frame) + "\n";
    return text;
}

std::string HangarLayoutText() {
    std::string t = "\n[HANGAR]\n";
    auto key = [&t](const std::string &name, int64_t value) { t += name + " = " + std::to_string(value) + "\n"; };
    key("hangar_sel_dy", SEL_DY);
    key("hangar_arrow_x", ARROW_X);
    key("hangar_butt_x", ROW_X);
    key("hangar_butt_y", ROW_Y);
    key("hangar_butt_dy", ROW_DY);
    key("hangar_mini_x", MINI_X);
    key("hangar_mini_y", MINI_Y);
    key("hangar_mini_sx", MINI_W);
    key("hangar_mini_sy", MINI_H);
    key("hangar_3dcenter_x", CENTRE_X);
    key("hangar_3dcenter_y", CENTRE_Y);
    key("hangar_3dcenter_z", CENTRE_Z);
    const char *stats[] = {"speed", "handling", "hull", "shield", "laser"};
    for (int i = 0; i < 5; ++i) {
        const std::string s = std::string("hangar_") + stats[i];
        key(s + "_text_x", STAT_TEXT_X);
        key(s + "_text_y", STAT_Y + i * STAT_DY);
        key(s + "_x", SLIDER_X);
        key(s + "_y", STAT_Y + i * STAT_DY + SLIDER_DY);
    }
    for (int b = 0; b < 3; ++b) {
        const std::string s = "hangar_bay" + std::to_string(b + 1);
        const int y = BAY_Y + b * BAY_DY;
        key(s + "_x", BAY_X);
        key(s + "_y", y);
        key(s + "_pic_x", BAY_X);
        key(s + "_pic_y", y + BAY_PIC_DY);
        key(s + "_text_x", BAY_TEXT_X);
        key(s + "_text_y", y + BAY_TEXT_DY);
    }
    return t;
}

bool GenerateHangarData(const std::filesystem::path &staging) {
    return WriteBitmap(staging, "ui/tit_hang.bmp", HangarPicture()) &&
           WriteSprite(staging, "ui", "hangarfilter", Picture(W, AREA_H, [](int, int) { return Rgb(0, 0, 8); }), 0,
                       "ALPHA_LAYER", 20) &&
           WriteSprite(staging, "ui", "shipslider", SliderStrip(), HANGAR_SLIDER_H, "TRANS_COLOR") &&
           WriteSprite(staging, "ui", "weapons", WeaponStrip(), HANGAR_WEAPON_H, "TRANS_COLOR") &&
           WriteStagedFile(staging, "ui/weaponphase.ini", WeaponPhaseIni(HangarWeaponPhases()));
}

}  // namespace tools
