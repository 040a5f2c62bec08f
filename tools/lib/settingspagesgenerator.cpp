/*
 * Draws the pictures of the settings, controls and help pages pixel by pixel and supplies the
 * layout text that places them. GenerateSettingsPagesData writes the pictures under the staging
 * folder and stops at the first failure. DEVICE_KEYS is the shared source for the handheld: its
 * positions shape the key wells, the key caps, the help diagram and the controls layout, so these
 * stay aligned when an entry moves. KEY marks the pixels outside a shape, and the painters test
 * for it when they lay one picture over another.
 */
#include "lib/settingspagesgenerator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "lib/datasetgenerators.h"
#include "lib/fontgenerator.h"
#include "lib/menuart.h"

namespace tools {

namespace {

using namespace menuart;

// The body starts 8 rows down, which leaves room for the shoulder key: that key covers rows 0 to
// 11 and so overlaps the body by 4.
constexpr int BODY_TOP = 8, BODY_RADIUS = 26;

// Inside the rounded body of the handheld (below its shoulder key).
bool InBody(int x, int y) {
    if (x < 0 || x >= DEVICE_W || y < BODY_TOP || y >= DEVICE_H) return false;
    // The nearest point of the rectangle inset by the radius: along the straight sides the
    // distance to it is at most 26, while near a corner it becomes the distance to the corner's
    // circle centre. Pixel (0, 8) is 26 away on both axes, and 1352 > 676 puts it outside.
    // std::clamp needs its low limit not above the high one, so the device must be at least 53
    // wide and 61 high.
    const int cx = std::clamp(x, BODY_RADIUS, DEVICE_W - 1 - BODY_RADIUS);
    const int cy = std::clamp(y, BODY_TOP + BODY_RADIUS, DEVICE_H - 1 - BODY_RADIUS);
    const double dx = x - cx, dy = y - cy;
    return dx * dx + dy * dy <= BODY_RADIUS * BODY_RADIUS;
}

// Looks two pixels out in four directions, which makes the outline two pixels thick on the
// straight sides. InBody accepts coordinates off the picture, so the border needs no special case.
bool OnBodyEdge(int x, int y) { return InBody(x, y) && !(InBody(x - 2, y) && InBody(x + 2, y) && InBody(x, y - 2) && InBody(x, y + 2)); }

const DeviceKey *KeyOf(int keyId) {
    for (const DeviceKey &k : DEVICE_KEYS)
        if (k.keyId == keyId) return &k;
    return nullptr;
}

// Decides the pixel from the outside in: slot or KEY, outline, screen, key wells, and the bare
// metal if nothing else claims it. The first match returns, so the order of the tests is the order
// of the layers.
uint32_t DevicePixel(int x, int y) {
    if (!InBody(x, y)) {
        // The shoulder key's slot above the body.
        const DeviceKey &hyper = *KeyOf(7);
        if (x >= hyper.x - 2 && x < hyper.x + hyper.w + 2 && y >= hyper.y + 2 && y < BODY_TOP + 2) return Rgb(30, 36, 52);
        return KEY;
    }
    if (OnBodyEdge(x, y)) return Mix(Rgb(120, 150, 200), Rgb(220, 235, 255), 1.0 - y / static_cast<double>(DEVICE_H));
    // Brushed metal: a soft vertical gradient with fine horizontal grain.
    uint32_t c = Mix(Rgb(70, 80, 104), Rgb(30, 36, 52), y / static_cast<double>(DEVICE_H));
    // Dividing x by 3 gives three neighbouring pixels the same hash, so the grain forms short
    // horizontal dashes.
    if (Hash(static_cast<uint32_t>(x / 3), static_cast<uint32_t>(y)) % 7 == 0) c = Mix(c, Rgb(100, 110, 140), 0.25);
    // The screen: a bezel, then a little space scene with the cockpit's sights.
    constexpr int SX0 = 112, SY0 = 22, SX1 = 248, SY1 = 142;
    if (x >= SX0 - 4 && x < SX1 + 4 && y >= SY0 - 4 && y < SY1 + 4) {
        if (x < SX0 || x >= SX1 || y < SY0 || y >= SY1) return Rgb(14, 16, 24);
        const int lx = x - SX0, ly = y - SY0;
        // Steps of 3 and 4 through the space picture squeeze a larger view into the 136 by 120
        // screen.
        uint32_t s = Space(lx * 3, ly * 4, 2);
        const int cx = (SX1 - SX0) / 2, cy = (SY1 - SY0) / 2;
        // The sights are four strokes, 4 to 9 pixels from the centre, with a gap in the middle.
        if ((std::abs(lx - cx) < 10 && ly == cy && std::abs(lx - cx) > 3) ||
            (std::abs(ly - cy) < 10 && lx == cx && std::abs(ly - cy) > 3))
            s = Rgb(120, 255, 160);
        // Tints the two lower corners over the last 13 rows, like instrument panels.
        if (ly > SY1 - SY0 - 14 && (lx < 30 || lx > SX1 - SX0 - 30)) s = Mix(s, Rgb(40, 120, 200), 0.5);
        return s;
    }
    // The wells the keys sit in: a cross for the pad, rings for the buttons.
    const double padX = 55, padY = 80;
    const bool cross = (std::abs(x - padX) < 44 && std::abs(y - padY) < 15) || (std::abs(x - padX) < 15 && std::abs(y - padY) < 44);
    if (cross) return Mix(c, Rgb(10, 12, 20), 0.6);
    for (const DeviceKey &k : DEVICE_KEYS) {
        if (k.shape != DeviceKey::ROUND) continue;
        const double d = std::hypot(x - (k.x + k.w / 2.0), y - (k.y + k.h / 2.0));
        // The well reaches 3 pixels past the cap; a 28-pixel button gets a radius of 17.
        if (d < k.w / 2.0 + 3) return Mix(c, Rgb(10, 12, 20), 0.6);
    }
    return c;
}

// A key cap, unlit (frame 0) or lit (frame 1), in a picture of the key's size.
uint32_t KeyCapPixel(const DeviceKey &k, int frame, int x, int y) {
    // Half of size minus one puts the centre between the two middle pixels of an even-sized key,
    // which keeps the marks symmetric.
    const double cx = (k.w - 1) / 2.0, cy = (k.h - 1) / 2.0;
    bool inside = true;
    double shade = 1.0 - y / static_cast<double>(k.h) * 0.5;
    if (k.shape == DeviceKey::ROUND) {
        const double d = std::hypot(x - cx, y - cy);
        inside = d <= k.w / 2.0;
        // Falls from 1 in the centre to 0.5 at the rim; the other shapes shade from top to bottom
        // instead.
        shade = 1.0 - d / k.w;
    } else if (k.shape == DeviceKey::SHOULDER) {
        // Cuts 3 by 3 pixels off the two upper corners; the remaining shapes lose one pixel at
        // each corner.
        inside = !((x < 3 || x >= k.w - 3) && (y < 3));
    } else {
        inside = !((x == 0 || x == k.w - 1) && (y == 0 || y == k.h - 1));
    }
    if (!inside) return KEY;
    const uint32_t plate = frame ? Mix(Rgb(200, 120, 20), Rgb(255, 230, 90), shade) : Mix(Rgb(34, 40, 58), Rgb(96, 108, 138), shade);
    const uint32_t mark = frame ? Rgb(255, 255, 240) : Rgb(190, 205, 235);
    // The arrow keys carry a triangle pointing their way; enter a ring.
    const double ax = x - cx, ay = y - cy;
    // Along runs towards the tip and across is the distance from the axis. At along = -4.5 the
    // half width is 7.6, at 4.5 it is 0.4, so the wide end lies behind. The up arrow passes -ay
    // because y grows downwards.
    auto triangle = [&](double along, double across) { return along > -5 && along < 5 && std::abs(across) < (5 - along) * 0.8; };
    bool marked = false;
    switch (k.shape) {
        case DeviceKey::ARROW_UP: marked = triangle(-ay, ax); break;
        case DeviceKey::ARROW_DOWN: marked = triangle(ay, ax); break;
        case DeviceKey::ARROW_LEFT: marked = triangle(-ax, ay); break;
        case DeviceKey::ARROW_RIGHT: marked = triangle(ax, ay); break;
        case DeviceKey::ENTER: {
            const double d = std::hypot(ax, ay);
            marked = d > 4 && d < 7;
            break;
        }
        default: break;
    }
    return marked ? mark : plate;
}

// Stacks the unlit frame above the lit one in a picture of twice the key's height. WriteKeySprites
// passes k.h as the frame height to match.
BmpPicture KeyCap(const DeviceKey &k) {
    BmpPicture p = Picture(k.w, k.h * 2, [&](int x, int y) { return KeyCapPixel(k, y / k.h, x, y % k.h); });
    if (k.label[0]) {
        const std::string label = k.label;
        const int scale = k.shape == DeviceKey::SHOULDER ? 1 : 2;
        const int tw = GlyphTextWidth(label, scale);
        // Each frame gets its own label, centred on a glyph height of 7 times the scale. On a
        // 28-pixel button at scale 2 the text starts at row 7, and at row 35 in the lit frame.
        for (int f = 0; f < 2; ++f)
            PaintGlyphText(p, (k.w - tw) / 2, f * k.h + (k.h - 7 * scale) / 2, label,
                           f ? Rgb(60, 30, 0) : Rgb(200, 215, 240), scale);
    }
    return p;
}

// The light that flashes over the handheld when the defaults come back.
BmpPicture FlashPicture() {
    return Picture(DEVICE_W, DEVICE_H, [](int x, int y) {
        if (!InBody(x, y)) return KEY;
        // Both axes are divided by the device's size, so the glow is an ellipse: d is 0 in the
        // centre and about 0.5 at the middle of each side.
        const double d = std::hypot((x - DEVICE_W / 2.0) / DEVICE_W, (y - DEVICE_H / 2.0) / DEVICE_H);
        return Mix(Rgb(255, 255, 255), Rgb(120, 200, 255), d * 1.6);
    });
}

// The help pages' own background: the menu's space with a lit panel below the title.
uint32_t HelpBackground(int x, int y) {
    uint32_t c = MenuBackground(x, y);
    constexpr int X0 = 16, X1 = W - 16, Y0 = 118, Y1 = H - 48;
    if (x >= X0 && x < X1 && y >= Y0 && y < Y1) {
        c = Mix(c, Rgb(8, 14, 34), 0.7);
        // The border is tested first, so the brighter corner ticks show on the row just inside it.
        if (x == X0 || x == X1 - 1 || y == Y0 || y == Y1 - 1) c = Rgb(70, 120, 190);
        else if ((x - X0 < 12 || X1 - 1 - x < 12) && (y - Y0 < 2 || Y1 - 1 - y < 2)) c = Rgb(160, 210, 255);
    }
    return c;
}

// The back button of the help pages: normal, focused, disabled.
BmpPicture BackButton() {
    // The three states are stacked, and GenerateSettingsPagesData passes the frame height as a
    // plain 30, which must stay equal to BH.
    constexpr int BW = 112, BH = 30;
    const uint32_t tints[3] = {Rgb(60, 110, 200), Rgb(240, 190, 60), Rgb(80, 80, 90)};
    BmpPicture p = Picture(BW, BH * 3, [&](int x, int yy) {
        const int f = yy / BH, y = yy % BH;
        // The sum of the distances to two sides cuts the corners off diagonally.
        if (x + y < 6 || (BW - 1 - x) + y < 6 || x + (BH - 1 - y) < 6 || (BW - 1 - x) + (BH - 1 - y) < 6) return KEY;
        if (y == 0 || y == BH - 1 || x == 0 || x == BW - 1) return Mix(tints[f], Rgb(255, 255, 255), 0.5);
        return Mix(Rgb(14, 20, 40), tints[f], 0.35 + 0.3 * (1.0 - y / static_cast<double>(BH)));
    });
    for (int f = 0; f < 3; ++f) Caption(p, BW / 2, f * BH + 8, "< BACK", Rgb(255, 244, 200), 2);
    return p;
}

// The keys page's diagram: the handheld with the default use of each key written beside it.
BmpPicture HelpDevice() {
    BmpPicture device = DevicePicture();
    for (const DeviceKey &k : DEVICE_KEYS) {
        const BmpPicture cap = KeyCap(k);
        // Stops at k.h, so just the unlit frame of the cap is used. Pixels are copied without a
        // bounds check, so a key in the table has to lie wholly inside the device picture.
        for (int y = 0; y < k.h; ++y)
            for (int x = 0; x < k.w; ++x) {
                const uint32_t c = cap.pixels[static_cast<size_t>(y) * k.w + x];
                if (c != KEY) device.pixels[static_cast<size_t>(k.y + y) * DEVICE_W + k.x + x] = c;
            }
    }
    constexpr int PAD = 20;
    // Leaves 20 pixels on each side for the captions, and replaces the device's KEY pixels with a
    // solid colour, as this diagram is written as a plain bitmap and not as a sprite.
    BmpPicture p = Picture(DEVICE_W + 2 * PAD, DEVICE_H + 40, [&](int x, int y) {
        const int dx = x - PAD, dy = y - 20;
        if (dx >= 0 && dx < DEVICE_W && dy >= 0 && dy < DEVICE_H) {
            const uint32_t c = device.pixels[static_cast<size_t>(dy) * DEVICE_W + dx];
            if (c != KEY) return c;
        }
        return Rgb(8, 14, 34);
    });
    // The caption positions repeat the table's geometry: 55 is the middle of the pad, and 305 is
    // the middle of the shoulder key and of buttons 1 and 4. They must be moved by hand with the
    // keys.
    Caption(p, PAD + 55, 4, "STEER", Rgb(150, 210, 255), 1);
    Caption(p, PAD + 55, DEVICE_H + 26, "CENTRE: LOCK", Rgb(150, 210, 255), 1);
    Caption(p, PAD + 305, 4, "R: HYPERJUMP", Rgb(150, 210, 255), 1);
    Caption(p, PAD + 305, DEVICE_H + 26, "1 FIRE  2 WEAPON", Rgb(150, 210, 255), 1);
    Caption(p, PAD + 180, DEVICE_H + 26, "3 FASTER  4 SLOWER", Rgb(255, 214, 90), 1);
    return p;
}

// The targeting page's diagram: a ship in the target box, and a missile lock closing in.
BmpPicture HelpTargeting() {
    constexpr int PW = 400, PH = 120;
    BmpPicture p = Picture(PW, PH, [](int x, int y) {
        uint32_t c = Space(x * 2, y * 3, 1);
        // Left: the target box's corners around a small fighter.
        const int bx0 = 60, by0 = 20, bx1 = 160, by1 = 100;
        // Limits the frame to 16 pixels from each corner; the next test then keeps a line two
        // pixels thick.
        const bool corner = ((x >= bx0 && x < bx0 + 16) || (x > bx1 - 16 && x <= bx1)) &&
                            ((y >= by0 && y < by0 + 16) || (y > by1 - 16 && y <= by1));
        if (corner && (x == bx0 || x == bx1 || y == by0 || y == by1 || x == bx0 + 1 || x == bx1 - 1 || y == by0 + 1 ||
                       y == by1 - 1))
            return Rgb(255, 80, 60);
        // Measured from (110, 60), the middle of the box. The wide bar is tested before the
        // upright part, so it lies on top where they cross.
        const double fx = x - 110.0, fy = y - 60.0;
        if (std::abs(fy) < 4 && std::abs(fx) < 26) return Rgb(180, 190, 210);
        if (std::abs(fx) < 6 && fy > -16 && fy < 4) return Rgb(140, 150, 170);
        // Right: the lock ring shrinking onto the target, a second ring locked.
        const double d = std::hypot(x - 290.0, y - 60.0);
        // A tolerance of 1.5 on the distance draws a ring about three pixels thick.
        if (std::abs(d - 40) < 1.5) return Rgb(255, 214, 90);
        if (std::abs(d - 22) < 1.5) return Rgb(255, 120, 60);
        if (d < 5) return Rgb(180, 190, 210);
        return c;
    });
    Caption(p, 110, 106, "TARGET", Rgb(235, 235, 235), 1);
    Caption(p, 290, 106, "MISSILE LOCK", Rgb(235, 235, 235), 1);
    return p;
}

// The hyperjump page's diagram: the tunnel's rings rushing past.
BmpPicture HelpHyperjump() {
    constexpr int PW = 400, PH = 110;
    return Picture(PW, PH, [](int x, int y) {
        // Halving the horizontal distance makes the rings ellipses twice as wide as they are high.
        const double dx = (x - PW / 2.0) / 2.0, dy = y - PH / 2.0;
        const double r = std::hypot(dx, dy);
        // The logarithm spaces the rings by a constant factor, about 1.12 in r + 1, so they spread
        // apart towards the edge as in a tunnel. After a ring at r + 1 = 50 the next comes near
        // 56.
        const double ring = std::fmod(std::log(r + 1.0) * 9.0, 1.0);
        uint32_t c = Mix(Rgb(10, 10, 40), Rgb(60, 40, 150), std::min(r / 80.0, 1.0));
        // A ring is brightest at its inner edge and fades out over 18 percent of the way to the
        // next one.
        if (ring < 0.18) c = Mix(c, Rgb(150, 220, 255), 1.0 - ring / 0.18);
        if (r < 6) c = Rgb(255, 255, 255);
        return c;
    });
}

bool WriteKeySprites(const std::filesystem::path &staging) {
    for (const DeviceKey &k : DEVICE_KEYS)
        if (!WriteSprite(staging, "controls", k.sprite, KeyCap(k), k.h, "TRANS_COLOR")) return false;
    return true;
}

}  // namespace

// The pad on the left (enter in its middle), four buttons in a diamond on the right, the fifth
// on the top edge.
const DeviceKey DEVICE_KEYS[DEVICE_KEY_COUNT] = {
    {0, "left_arr", "left", 15, 67, 26, 26, DeviceKey::ARROW_LEFT, ""},
    {1, "right_arr", "right", 69, 67, 26, 26, DeviceKey::ARROW_RIGHT, ""},
    {2, "up_arr", "up", 42, 40, 26, 26, DeviceKey::ARROW_UP, ""},
    {3, "down_arr", "down", 42, 94, 26, 26, DeviceKey::ARROW_DOWN, ""},
    {6, "enter", "lock", 42, 67, 26, 26, DeviceKey::ENTER, ""},
    {7, "butt_0", "hyper", 283, 0, 44, 12, DeviceKey::SHOULDER, "R"},
    {8, "butt_1", "fire", 291, 96, 28, 28, DeviceKey::ROUND, "1"},
    {9, "butt_2", "change", 321, 66, 28, 28, DeviceKey::ROUND, "2"},
    {10, "butt_3", "acc", 261, 66, 28, 28, DeviceKey::ROUND, "3"},
    {11, "butt_4", "brake", 291, 36, 28, 28, DeviceKey::ROUND, "4"},
};

// The slider rows 140, 180 and 220 must keep the spacing given by settings_butt_dy, and that
// spacing must stay a multiple of settings_sel_dy.
std::string SettingsLayoutText() {
    // Rows 40 apart and a bar step of 10: the bar stops exactly on every row.
    return "\n[SETTINGS]\n"
           "settings_arrow_x = 22\n"
           "settings_sel_dy = 10\n"
           "settings_butt_dy = 40\n"
           "settings_slider_text_x = 60\n"
           "settings_slider_text_y = 147\n"
           "settings_slider_x = 290\n"
           "settings_music_y = 140\n"
           "settings_sounds_y = 180\n"
           "settings_qual_y = 220\n"
           "settings_check_text_x = 92\n"
           "settings_check_y = 283\n"
           "settings_check_x = 60\n";
}

std::string ControlsLayoutText() {
    // Rows 24 apart, the boxes 252 below the first row's bar: a bar step of 4 stops on each.
    std::string text = "\n[CONTROLS]\n"
                       "controls_sel_dy = 4\n"
                       "controls_butt_x = 60\n"
                       "controls_butt_y = 120\n"
                       "controls_butt_dy = 24\n"
                       "controls_check_text_x = 92\n"
                       "controls_check_text_y = 375\n"
                       "controls_check_x = 60\n"
                       "controls_check_y = 368\n"
                       "controls_check_dy = 24\n"
                       "controls_keycode_x = 250\n"
                       "controls_keycode_y = 424\n";
    text += "controls_device_x = " + std::to_string(DEVICE_X) + "\ncontrols_device_y = " + std::to_string(DEVICE_Y) + "\n";
    // The flash picture has the device's size, so it shares its position and covers it exactly.
    text += "controls_flash_x = " + std::to_string(DEVICE_X) + "\ncontrols_flash_y = " + std::to_string(DEVICE_Y) + "\n";
    // Table positions are relative to the device, so the device's own position is added; a key at
    // x = 15 lands at DEVICE_X + 15, over its well.
    for (const DeviceKey &k : DEVICE_KEYS) {
        text += std::string("controls_") + k.layout + "_x = " + std::to_string(DEVICE_X + k.x) + "\n";
        text += std::string("controls_") + k.layout + "_y = " + std::to_string(DEVICE_Y + k.y) + "\n";
    }
    return text;
}

BmpPicture DevicePicture() { return Picture(DEVICE_W, DEVICE_H, DevicePixel); }

// Makes five frames, one above the other, in which frame f shows f of the four segments lit, from
// none to the full wedge.
BmpPicture SliderPicture(uint32_t tint) {
    constexpr int SEGMENTS = 4, GAP = 6;
    constexpr int SEG_W = (SLIDER_W - (SEGMENTS - 1) * GAP) / SEGMENTS;
    return Picture(SLIDER_W, SLIDER_H * 5, [tint](int x, int yy) {
        const int f = yy / SLIDER_H, y = yy % SLIDER_H;
        const int seg = x / (SEG_W + GAP), inSeg = x % (SEG_W + GAP);
        // Columns left over when SEG_W is rounded down lie right of the last segment and are drawn
        // as a gap too.
        if (seg >= SEGMENTS || inSeg >= SEG_W) {
            // The step marks under the gaps: a thin rail joins the segments.
            return y >= SLIDER_H - 3 && y < SLIDER_H - 1 ? Rgb(60, 80, 120) : KEY;
        }
        // Segments rise to the right, like a volume wedge.
        const int top = SLIDER_H - 8 - seg * 5;
        if (y < top || y >= SLIDER_H - 1) return KEY;
        const bool lit = seg < f;
        const bool edge = y == top || inSeg == 0 || inSeg == SEG_W - 1 || y == SLIDER_H - 2;
        // The product starts with 0.25, so the division by SLIDER_H is done in floating point;
        // whole numbers would lose the gradient.
        if (lit) return edge ? Mix(tint, Rgb(255, 255, 255), 0.6) : Mix(tint, Rgb(255, 255, 255), 0.25 * (SLIDER_H - y) / SLIDER_H);
        return edge ? Mix(tint, Rgb(20, 24, 40), 0.45) : Rgb(16, 20, 36);
    });
}

// Files written before a failure stay in the staging folder. Pictures made of stacked frames pass
// the height of one frame, while the device and the flash are single pictures and pass 0.
bool GenerateSettingsPagesData(const std::filesystem::path &staging) {
    if (!WriteBitmap(staging, "ui/tit_settings.bmp", TitleBanner("SETTINGS")) ||
        !WriteBitmap(staging, "ui/tit_controls.bmp", TitleBanner("CONTROLS")) ||
        !WriteBitmap(staging, "ui/tit_help.bmp", TitleBanner("HELP")))
        return false;
    if (!WriteSprite(staging, "ui", "ui_slider_m", SliderPicture(Rgb(80, 190, 255)), SLIDER_H, "TRANS_COLOR") ||
        !WriteSprite(staging, "ui", "ui_slider_s", SliderPicture(Rgb(90, 230, 130)), SLIDER_H, "TRANS_COLOR") ||
        !WriteSprite(staging, "ui", "ui_slider_q", SliderPicture(Rgb(255, 170, 70)), SLIDER_H, "TRANS_COLOR"))
        return false;
    if (!WriteSprite(staging, "controls", "controls_table", DevicePicture(), 0, "TRANS_COLOR") ||
        !WriteSprite(staging, "controls", "flash", FlashPicture(), 0, "TRANS_COLOR|ALPHA_LAYER") ||
        !WriteKeySprites(staging))
        return false;
    return WriteBitmap(staging, "ui/help_back.bmp", Picture(W, H, HelpBackground)) &&
           WriteSprite(staging, "ui", "help_back_btn", BackButton(), 30, "TRANS_COLOR") &&
           WriteBitmap(staging, "ui/help_keys.bmp", HelpDevice()) &&
           WriteBitmap(staging, "ui/help_target.bmp", HelpTargeting()) &&
           WriteBitmap(staging, "ui/help_jump.bmp", HelpHyperjump());
}

}  // namespace tools
