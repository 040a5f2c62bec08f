/*
 * Paints the cockpit's HUD pictures and writes one definition text per cockpit style that places
 * them on a 480 by 640 screen. Each painter fills a Canvas, leaving KEY where nothing is drawn,
 * and animated pictures are stacked into vertical strips. Painters and CockpitDefinitionText use
 * the same layout constants, so a gauge lands in the well painted for it; changing a constant
 * moves both. GenerateCockpit drives it all: shared sprites first, then the hull gauges, then the
 * files of each style, and it skips the remaining work once a write fails.
 */
#include "lib/cockpitgenerator.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "lib/datasetgenerators.h"
#include "lib/defwriter.h"
#include "lib/fontgenerator.h"
#include "lib/menuart.h"

namespace tools {

namespace {

using menuart::KEY;
using menuart::Mix;
using menuart::Rgb;

constexpr double PI = 3.14159265358979;
constexpr int W = 480;
// The 3D view takes rows 0 to 511 and the panel rows 512 to 639. The layout constants below are
// screen pixels; Tubes subtracts CONSOLE_Y and Panel subtracts VIEW_H to turn them into rows of
// their own pictures.
constexpr int VIEW_H = 512;
constexpr int PANEL_H = 128;
constexpr int CONSOLE_Y = 360;  // the console overlay's top row
constexpr const char *SHARED = "gfx/hud";

// The lower edge of the cockpit window (the console's rim), left to right.
constexpr std::pair<int, int> WINDOW_EDGE[] = {{0, 470},   {50, 460},  {90, 410},  {150, 400}, {190, 370},
                                               {290, 370}, {330, 400}, {390, 410}, {430, 460}, {480, 470}};

// --- layout (shared by the three cockpits) ------------------------------------------------
constexpr int RADAR_X = 188, RADAR_Y = 376, RADAR_S = 104;
// The icon ends at row 472 (416 + 56) and the three bars follow at 480, 490 and 500, six rows
// each. Tubes cuts a single recess from row 410 to 508 around all four, so they must stay inside
// that span.
constexpr int SHIPS_X = 98, SHIPS_Y = 416, SHIPS_W = 84, SHIPS_H = 56;
constexpr int BAR_X = 100, BAR_W = 80, BAR_H = 6;
constexpr int TSHIELD_Y = 480, THULL_Y = 490, TSYSTEM_Y = 500;
constexpr int TEXT_CX = 344, TEXT_Y = 420, RANGE_RX = 384, RANGE_Y = 446;
constexpr int SPEED_X = 8, SPEED_Y = 522, SPEED_W = 24, SPEED_H = 108;
constexpr int ICON_X = 50, ICON_Y = 524, ICON_W = 90, ICON_H = 50;
// Four lights start at 52 and step by 18, so the last one ends at 106 + 14 = 120, just short of
// COUNT_X.
constexpr int LED_X = 52, LED_Y = 582, LED_STEP = 18, LED_W = 14, LED_H = 8;
constexpr int COUNT_X = 126, COUNT_Y = 578;
constexpr int AUTO_X = 34, AUTO_Y = 614, AUTO_W = 106, AUTO_H = 22;
constexpr int HULL_X = 180, HULL_Y = 518, HULL_W = 120, HULL_H = 116;
constexpr int SHIELD_X = 368, SHIELD_Y = 538, SHIELD_W = 90, SHIELD_H = 76;
// TopPanel cuts a slot two pixels larger on each side, and JumpButton paints exactly this size to
// cover the slot's engraving.
constexpr int JUMP_X = 44, JUMP_Y = 4, JUMP_W = 104, JUMP_H = 26;
constexpr int FACE_X = 6, FACE_Y = 64, FACE_S = 52;
constexpr int CROSS_S = 48;
constexpr int MARKER_S = 24;

// --- painting -------------------------------------------------------------------------------

struct Canvas {
    // Pixels are stored row by row, (x, y) at y * width + x. Strip depends on that order to stack
    // frames with one block copy.
    BmpPicture p;
    Canvas(int w, int h, uint32_t fill = KEY) {
        p.width = w;
        p.height = h;
        // The cast comes before the multiplication so that the pixel count is computed in size_t
        // and not in int.
        p.pixels.assign(static_cast<size_t>(w) * h, fill);
    }
    bool In(int x, int y) const { return x >= 0 && y >= 0 && x < p.width && y < p.height; }
    // Reading outside the picture gives KEY, so neighbour tests at the border need no range check
    // of their own.
    uint32_t Get(int x, int y) const { return In(x, y) ? p.pixels[static_cast<size_t>(y) * p.width + x] & 0xFFFFFF : KEY; }
    // Writing outside the picture does nothing, which lets the shapes below run over the edges and
    // be clipped. The stored colour keeps its low 24 bits, the same bits Get returns.
    void Set(int x, int y, uint32_t c) {
        if (In(x, y)) p.pixels[static_cast<size_t>(y) * p.width + x] = c & 0xFFFFFF;
    }
    // c over the pixel by t (0..1); a key pixel takes c as it is.
    void Blend(int x, int y, uint32_t c, double t) {
        if (!In(x, y)) return;
        const uint32_t d = Get(x, y);
        Set(x, y, d == KEY ? c : Mix(d, c, t));
    }
    // x1 and y1 are exclusive: Rect(0, 0, 4, 2, c) fills columns 0 to 3 and rows 0 and 1. An empty
    // or reversed range paints nothing.
    void Rect(int x0, int y0, int x1, int y1, uint32_t c) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) Set(x, y, c);
    }
    // Takes the same exclusive corners as Rect, hence the - 1 on the right and bottom edges; a
    // Frame and a Rect with equal arguments cover the same box.
    void Frame(int x0, int y0, int x1, int y1, uint32_t c) {
        for (int x = x0; x < x1; ++x) Set(x, y0, c), Set(x, y1 - 1, c);
        for (int y = y0; y < y1; ++y) Set(x0, y, c), Set(x1 - 1, y, c);
    }
    void Each(const std::function<void(int, int)> &f) {
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) f(x, y);
    }
    // Even-odd fill of a polygon (pixel centres).
    void Poly(const std::vector<std::pair<double, double>> &pts, uint32_t c) {
        // Fewer than three points enclose no area; returning here also keeps pts[0] below from
        // being read on an empty list.
        if (pts.size() < 3) return;
        double top = pts[0].second, bottom = top;
        for (const auto &q : pts) top = std::min(top, q.second), bottom = std::max(bottom, q.second);
        for (int y = std::max(0, static_cast<int>(std::floor(top))); y <= std::min(p.height - 1, static_cast<int>(bottom)); ++y) {
            // Each row is sampled through the middle of its pixels, matching the centre test used
            // for the columns further down.
            const double sy = y + 0.5;
            std::vector<double> xs;
            for (size_t i = 0; i < pts.size(); ++i) {
                const auto &a = pts[i], &b = pts[(i + 1) % pts.size()];
                // An edge counts when exactly one of its ends is at or above the sample row. A
                // vertex shared by two edges is therefore not counted twice on a side, and
                // horizontal edges drop out, so the division below cannot be by zero.
                if ((a.second <= sy) != (b.second <= sy))
                    xs.push_back(a.first + (sy - a.second) * (b.first - a.first) / (b.second - a.second));
            }
            // Sorted crossings are taken in pairs, entering and leaving the shape, so where a
            // polygon overlaps itself the even-odd rule leaves a hole.
            std::sort(xs.begin(), xs.end());
            // A pixel is filled when its centre lies between the two crossings. For 10.2 and 13.7
            // the bounds are ceil(9.7) = 10 and floor(13.2) = 13, so columns 10 to 13 are set.
            for (size_t i = 0; i + 1 < xs.size(); i += 2)
                for (int x = static_cast<int>(std::ceil(xs[i] - 0.5)); x <= static_cast<int>(std::floor(xs[i + 1] - 0.5)); ++x) Set(x, y, c);
        }
    }
    void Line(double x0, double y0, double x1, double y1, uint32_t c, double width = 1.0) {
        // The floor on the length only matters when both ends coincide: steps is then 1 and the
        // line becomes a single round dot.
        const double len = std::max(std::hypot(x1 - x0, y1 - y0), 1e-6);
        // Two stamps per pixel of length, so neighbouring dots overlap and a slanted line has no
        // gaps.
        const int steps = static_cast<int>(len * 2) + 1;
        for (int i = 0; i <= steps; ++i) {
            const double t = static_cast<double>(i) / steps, x = x0 + (x1 - x0) * t, y = y0 + (y1 - y0) * t;
            // Each stamp is a disc of this radius plus 0.25. For width 1 that is 0.75, just more
            // than the 0.707 from a pixel corner to the nearest centre, so every stamp inside the
            // picture lights something. On whole coordinates it lights four pixels, which makes a
            // width 1 line two pixels thick there.
            const double r = width / 2;
            for (int yy = static_cast<int>(std::floor(y - r)); yy <= static_cast<int>(std::ceil(y + r)); ++yy)
                for (int xx = static_cast<int>(std::floor(x - r)); xx <= static_cast<int>(std::ceil(x + r)); ++xx)
                    if (std::hypot(xx + 0.5 - x, yy + 0.5 - y) <= r + 0.25) Set(xx, yy, c);
        }
    }
    // The ring between radii r0 and r1 (r0 0 fills the disc), of an ellipse scaled by (sx, sy).
    void Ring(double cx, double cy, double r0, double r1, uint32_t c, double sx = 1, double sy = 1) {
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                // Dividing by sx and sy stretches the radii: an outer radius of 40 with sx 1.15
                // reaches 46 pixels sideways and 40 up and down. r0 is inclusive and r1 exclusive,
                // so rings that share a radius neither overlap nor leave a gap.
                const double d = std::hypot((x + 0.5 - cx) / sx, (y + 0.5 - cy) / sy);
                if (d >= r0 && d < r1) Set(x, y, c);
            }
    }
    void Text(int x, int y, const std::string &text, uint32_t c, int scale = 1) { PaintGlyphText(p, x, y, text, c, scale); }
    void Centred(int cx, int y, const std::string &text, uint32_t c, int scale = 1) {
        PaintGlyphText(p, cx - GlyphTextWidth(text, scale) / 2, y, text, c, scale);
    }
    // Stacks frames painted by paint(canvas of one frame, frame number).
    static Canvas Strip(int w, int h, int frames, const std::function<void(Canvas &, int)> &paint) {
        Canvas all(w, h * frames);
        for (int f = 0; f < frames; ++f) {
            // Every frame gets a fresh KEY canvas of its own, so shapes that run over the edge are
            // clipped there instead of bleeding into the next frame.
            Canvas one(w, h);
            paint(one, f);
            // Frame f starts f * w * h pixels into the strip, since both canvases have the same
            // width. paint must not change the size of the canvas it is given.
            std::copy(one.p.pixels.begin(), one.p.pixels.end(), all.p.pixels.begin() + static_cast<ptrdiff_t>(f) * w * h);
        }
        return all;
    }
};

uint32_t Shade(uint32_t c, double f) {
    // Scales the three channels alike, so the hue is kept: f below 1 darkens and f above 1
    // brightens. The product is truncated to an integer.
    return Rgb(static_cast<int>(((c >> 16) & 0xFF) * f), static_cast<int>(((c >> 8) & 0xFF) * f),
               static_cast<int>((c & 0xFF) * f));
}

// Health colour: red at 0, amber at one half, green at 1.
uint32_t Health(double t) {
    // Each half of the range is stretched to 0..1 for its own mix, and both meet in the same amber
    // at 0.5, so there is no jump. A t of 0.25 is halfway between red and amber.
    return t < 0.5 ? Mix(Rgb(230, 40, 30), Rgb(240, 190, 40), t * 2) : Mix(Rgb(240, 190, 40), Rgb(60, 230, 90), (t - 0.5) * 2);
}

// The colours of one cockpit.
struct Palette {
    // metal is the body colour Metal shades, dark and light are used for shadows and bevels,
    // accent and glow for lit parts, and screen is the glass inside a Recess.
    uint32_t metal, dark, light, accent, glow, screen;
};

// The style is picked by its folder name, so these strings must match the folders in
// CockpitStyles. Any other folder gets the green palette at the end.
Palette PaletteOf(const CockpitStyle &s) {
    if (s.folder == "gfx/hud_fed") return {Rgb(92, 104, 124), Rgb(34, 40, 54), Rgb(168, 182, 204), Rgb(70, 150, 255), Rgb(140, 210, 255), Rgb(6, 14, 28)};
    if (s.folder == "gfx/hud_pir") return {Rgb(112, 88, 70), Rgb(46, 32, 26), Rgb(196, 160, 120), Rgb(230, 120, 40), Rgb(255, 190, 110), Rgb(22, 10, 6)};
    return {Rgb(84, 100, 92), Rgb(28, 38, 36), Rgb(160, 186, 170), Rgb(60, 210, 160), Rgb(150, 255, 210), Rgb(4, 20, 16)};
}

// Brushed metal lit from above, with a faint grain.
uint32_t Metal(const Palette &pal, int x, int y, double light) {
    // The low four bits of the hash, 0 to 15, become a change in brightness of at most 0.0375
    // either way. It depends on the pixel's position within its own picture.
    const double grain = ((menuart::Hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y)) & 15) - 7.5) / 200.0;
    // The sine adds a slow ripple of 0.04 that repeats about every 126 columns. The clamp keeps
    // rims and shadows between 0.2 and 1.6 times the metal colour.
    return Shade(pal.metal, std::clamp(light + grain + 0.04 * std::sin(x * 0.05), 0.2, 1.6));
}

// A recessed screen: dark glass, bevelled by shadow above-left and light below-right.
void Recess(Canvas &c, const Palette &pal, int x0, int y0, int x1, int y1) {
    // The glass goes down first and the bevel is drawn over its outermost pixels, so the usable
    // inside is one pixel smaller on each side than the box passed in. Callers add a margin of two
    // or more pixels around most gauges for this.
    c.Rect(x0, y0, x1, y1, pal.screen);
    for (int x = x0; x < x1; ++x) c.Set(x, y0, Shade(pal.dark, 0.5)), c.Set(x, y1 - 1, pal.light);
    for (int y = y0; y < y1; ++y) c.Set(x0, y, Shade(pal.dark, 0.5)), c.Set(x1 - 1, y, pal.light);
    // Every third row is tinted slightly with the accent colour as a scan line; the bounds keep
    // the tint off the bevel.
    for (int y = y0 + 1; y < y1 - 1; y += 3)
        for (int x = x0 + 1; x < x1 - 1; ++x) c.Set(x, y, Mix(pal.screen, pal.accent, 0.05));
}

void Screw(Canvas &c, const Palette &pal, int x, int y) {
    // A dark disc, a smaller light one over it and a three-pixel slot across the middle. The order
    // matters because each part covers the one before.
    c.Ring(x + 0.5, y + 0.5, 0, 2.6, pal.dark);
    c.Ring(x, y, 0, 1.6, pal.light);
    c.Set(x - 1, y, pal.dark), c.Set(x, y, pal.dark), c.Set(x + 1, y, pal.dark);
}

double WindowEdgeAt(double x) {
    // Finds the segment holding x and interpolates its height. At x = 70, between (50, 460) and
    // (90, 410), the result is 460 - 20 * 50 / 40 = 435. WINDOW_EDGE must stay sorted from left to
    // right; the max with 1 prevents division by zero if two points share an x.
    for (size_t i = 0; i + 1 < std::size(WINDOW_EDGE); ++i) {
        const auto a = WINDOW_EDGE[i], b = WINDOW_EDGE[i + 1];
        if (x >= a.first && x <= b.first)
            return a.second + (x - a.first) * (b.second - a.second) / std::max(1, b.first - a.first);
    }
    // An x outside the table, on either side, takes the height of the last point.
    return WINDOW_EDGE[std::size(WINDOW_EDGE) - 1].second;
}

// --- the big pictures -------------------------------------------------------------------------

// The console below the cockpit window, over the lower 3D view (rows CONSOLE_Y to 511).
Canvas Tubes(const Palette &pal) {
    Canvas c(W, VIEW_H - CONSOLE_Y);
    c.Each([&](int x, int y) {
        const double edge = WindowEdgeAt(x + 0.5) - CONSOLE_Y;
        // Distance below the rim in rows. Pixels above it keep KEY, which leaves the window
        // opening unpainted.
        const double below = y - edge;
        if (below < 0) return;
        // The metal darkens from 1.05 at the top of the picture to about 0.7 at the bottom; the
        // two bands below the rim replace this value.
        double light = 1.05 - 0.35 * y / c.p.height;
        if (below < 2) light = 1.55;          // the lit rim
        else if (below < 4) light = 0.45;     // its shadow
        c.Set(x, y, Metal(pal, x, y, light));
    });
    // panel seams following the rim, and screws along it
    for (int x = 4; x < W - 4; ++x) {
        // The seam runs 12 rows under the rim, a dark line with a light one beneath it so that it
        // reads as a groove. Four columns at each side are left free.
        const int y = static_cast<int>(WindowEdgeAt(x + 0.5)) - CONSOLE_Y + 12;
        if (y < c.p.height) c.Set(x, y, Shade(pal.metal, 0.55)), c.Set(x, y + 1, Shade(pal.metal, 1.3));
    }
    // The columns are chosen by hand; the row follows the rim, seven pixels below it, so the
    // screws move along if WINDOW_EDGE changes.
    for (int x : {30, 120, 170, 310, 360, 450}) Screw(c, pal, x, static_cast<int>(WindowEdgeAt(x)) - CONSOLE_Y + 7);
    // the radar's well and the two target displays
    c.Ring(RADAR_X + RADAR_S / 2.0, RADAR_Y - CONSOLE_Y + RADAR_S / 2.0, 0, RADAR_S / 2.0 + 5, Shade(pal.dark, 0.8));
    // The radar disc has a radius of 52. The dark well under it reaches 57 and this light rim 59,
    // so a five-pixel dark band stays visible around the sprite.
    c.Ring(RADAR_X + RADAR_S / 2.0, RADAR_Y - CONSOLE_Y + RADAR_S / 2.0, RADAR_S / 2.0 + 5, RADAR_S / 2.0 + 7, pal.light);
    // Drawn after the radar's well because the two overlap by a few columns; the recess must cover
    // the ring and not the other way round.
    Recess(c, pal, SHIPS_X - 6, SHIPS_Y - CONSOLE_Y - 6, SHIPS_X + SHIPS_W + 6, TSYSTEM_Y - CONSOLE_Y + 8);
    Recess(c, pal, 298, 412 - CONSOLE_Y, 392, 500 - CONSOLE_Y);
    c.Text(304, 460 - CONSOLE_Y, "TARGET", Mix(pal.screen, pal.accent, 0.55));
    c.Text(304, 474 - CONSOLE_Y, "RANGE", Mix(pal.screen, pal.accent, 0.55));
    return c;
}

// The panel under the 3D view: gauge wells, button plates and their captions.
Canvas Panel(const Palette &pal) {
    Canvas c(W, PANEL_H);
    // The whole panel is covered with metal before anything else. GenerateCockpit writes this
    // picture without the TRANS_COLOR flag, so no pixel may be left as KEY.
    c.Each([&](int x, int y) {
        double light = 1.0 - 0.3 * y / PANEL_H;
        // Row 0 is a dark joint against the view above, and rows 1 and 2 are a bright edge.
        if (y < 3) light = y == 0 ? 0.4 : 1.5;
        c.Set(x, y, Metal(pal, x, y, light));
    });
    // Converts a screen row to a row of this picture: SPEED_Y 522 becomes 10.
    auto at = [](int y) { return y - VIEW_H; };
    Recess(c, pal, SPEED_X - 3, at(SPEED_Y) - 3, SPEED_X + SPEED_W + 3, at(SPEED_Y + SPEED_H) + 3);
    // One recess holds both the weapon icon and the row of bay lights beneath it, from ICON_Y down
    // to LED_Y + LED_H.
    Recess(c, pal, ICON_X - 4, at(ICON_Y) - 4, ICON_X + ICON_W + 4, at(LED_Y + LED_H) + 4);
    Recess(c, pal, HULL_X - 4, at(HULL_Y) - 2, HULL_X + HULL_W + 4, at(HULL_Y + HULL_H) + 2);
    // the fire button's base under the shield gauge: visible when the shield is down
    c.Ring(SHIELD_X + SHIELD_W / 2.0, at(SHIELD_Y) + SHIELD_H / 2.0, 0, 40, Shade(pal.dark, 0.7), 1.15, 1.0);
    c.Ring(SHIELD_X + SHIELD_W / 2.0, at(SHIELD_Y) + SHIELD_H / 2.0, 36, 40, pal.light, 1.15, 1.0);
    // Same centre, offset and scale as the lettering in ShieldGauge, so the word stays in place
    // when the gauge above it appears or goes away. Change both together.
    c.Centred(SHIELD_X + SHIELD_W / 2, at(SHIELD_Y) + SHIELD_H / 2 - 8, "FIRE", Mix(pal.dark, pal.accent, 0.6), 2);
    c.Rect(AUTO_X - 2, at(AUTO_Y) - 2, AUTO_X + AUTO_W + 2, at(AUTO_Y + AUTO_H) + 2, pal.dark);
    const uint32_t ink = Mix(pal.light, pal.accent, 0.3);
    c.Text(HULL_X + 4, at(HULL_Y) + 2, "HULL", ink);
    // Set from its right end: the text's width is subtracted so that it stops at x = 136, four
    // pixels inside the icon's right edge.
    c.Text(ICON_X + ICON_W - 4 - GlyphTextWidth("NEXT", 1), at(LED_Y), "NEXT", Shade(ink, 0.7));
    c.Text(320, 12, "SHIELD", ink);
    // The letters stand under each other, 26 rows apart, beside the speed gauge. The fourth
    // character is a space, so three letters show.
    for (int i = 0; i < 4; ++i) c.Text(SPEED_X + SPEED_W + 6, at(SPEED_Y) + 2 + i * 26, std::string(1, "SPD "[i]), Shade(ink, 0.8));
    for (int x : {6, 160, 318, 470}) Screw(c, pal, x, 10), Screw(c, pal, x, PANEL_H - 8);
    // a grille between the hull display and the fire button
    for (int y = 70; y < 118; y += 4) c.Rect(312, y, 360, y + 2, Shade(pal.dark, 0.9));
    return c;
}

// The colour of engraved captions.
uint32_t ink(const Palette &pal) { return Mix(pal.light, pal.accent, 0.35); }

// The strip across the top: the hyperjump slot at the left, the pause plate at the right
// and, in the middle, the display the survival score and lives sit on.
Canvas TopPanel(const CockpitStyle &s, const Palette &pal) {
    // Decides the height of the picture and the place of the bulge. The folder test is the same
    // one PaletteOf uses.
    const bool fed = s.folder == "gfx/hud_fed";
    Canvas c(W, fed ? 58 : 38);
    const int bar = 32;
    c.Each([&](int x, int y) {
        // a centre bulge holds the score display; fed cockpits carry it lower
        const int bulgeL = fed ? 150 : 192, bulgeR = fed ? 316 : 288, bulgeB = fed ? 56 : 36;
        int bottom = bar;
        if (x >= bulgeL - 16 && x < bulgeR + 16) {
            // Distance from the nearer outer end of the bulge, which widens it through a 16-pixel
            // slope on each side. With a bulge of 24 rows, 8 pixels in gives 32 + 12 = 44, and
            // from 16 pixels on the full 56.
            const int into = std::min(x - (bulgeL - 16), bulgeR + 16 - x);
            bottom = bar + std::min(bulgeB - bar, into * (bulgeB - bar) / 16);
        }
        // Pixels below the lower edge stay KEY, so the strip's outline follows the bulge.
        if (y >= bottom) return;
        double light = 1.1 - 0.3 * y / bottom;
        // The last row is dark and the one above it bright, following the slopes because both are
        // measured from bottom and not from a fixed row.
        if (y >= bottom - 2) light = y == bottom - 1 ? 0.35 : 1.45;
        c.Set(x, y, Metal(pal, x, y, light));
    });
    Recess(c, pal, JUMP_X - 2, JUMP_Y - 2, JUMP_X + JUMP_W + 2, JUMP_Y + JUMP_H + 2);
    // the slot's engraving, seen while no jump may be started (the button covers it otherwise)
    c.Centred(JUMP_X + JUMP_W / 2, JUMP_Y + 9, "HYPERJUMP", Mix(pal.screen, pal.accent, 0.3));
    // The score display sits within the bulge and must be narrower than its flat part: 156 to 310
    // inside 150 to 316, or 198 to 282 inside 192 to 288.
    Recess(c, pal, fed ? 156 : 198, 2, fed ? 310 : 282, fed ? 52 : 32);
    // the pause plate
    c.Rect(384, 7, 466, 31, Shade(pal.dark, 1.2));
    c.Frame(384, 7, 466, 31, pal.light);
    c.Rect(398, 12, 402, 26, ink(pal)), c.Rect(406, 12, 410, 26, ink(pal));
    c.Text(416, 14, "PAUSE", ink(pal));
    Screw(c, pal, 12, 12), Screw(c, pal, 468, bar - 10), Screw(c, pal, 364, 12);
    return c;
}

// --- the shared HUD sprites -------------------------------------------------------------------

// The radar disc: dark glass, range rings and the cross, the rim lit.
Canvas RadarFrame(const Palette &pal) {
    Canvas c(RADAR_S, RADAR_S);
    const double m = RADAR_S / 2.0;
    c.Ring(m, m, 0, m - 1, Mix(pal.screen, Rgb(0, 0, 0), 0.2));
    // Rings one pixel wide at 30, 60 and 90 percent of the half width, which is at radii 15.6,
    // 31.2 and 46.8.
    for (double r : {m * 0.3, m * 0.6, m * 0.9}) c.Ring(m, m, r - 0.5, r + 0.5, Mix(pal.screen, pal.accent, 0.28));
    for (int i = 4; i < RADAR_S - 4; ++i) c.Set(i, static_cast<int>(m), Mix(pal.screen, pal.accent, 0.22)), c.Set(static_cast<int>(m), i, Mix(pal.screen, pal.accent, 0.22));
    // the forward cone
    for (int i = 0; i < 30; ++i) c.Set(static_cast<int>(m - i * 0.7), static_cast<int>(m - i), Mix(pal.screen, pal.accent, 0.18)), c.Set(static_cast<int>(m + i * 0.7), static_cast<int>(m - i), Mix(pal.screen, pal.accent, 0.18));
    c.Ring(m, m, m - 3, m - 1, Shade(pal.light, 0.9));
    // Drawn last, so that the cross and range rings end cleanly under the rim. The corners outside
    // the disc keep KEY.
    c.Ring(m, m, m - 1, m, Shade(pal.dark, 0.6));
    return c;
}

// The radio face frame: one ring per cockpit style.
Canvas FaceFrame() {
    // The order matches faceFrame in CockpitStyles (0, 1, 2), and each colour is the accent of
    // that style in PaletteOf. Reordering one means reordering the other.
    const uint32_t colours[3] = {Rgb(60, 210, 160), Rgb(70, 150, 255), Rgb(230, 120, 40)};
    return Canvas::Strip(FACE_S, FACE_S, 3, [&](Canvas &c, int f) {
        c.Frame(0, 0, FACE_S, FACE_S, Shade(colours[f], 0.5));
        c.Frame(1, 1, FACE_S - 1, FACE_S - 1, colours[f]);
        c.Frame(2, 2, FACE_S - 2, FACE_S - 2, Shade(colours[f], 0.6));
        // Short accent ticks inside the top left and bottom right corners. The rest of the inside
        // stays KEY, so a face can show through.
        for (int i = 0; i < 8; ++i) c.Set(i, 3, colours[f]), c.Set(FACE_S - 1 - i, FACE_S - 4, colours[f]);
    });
}

// The speakers of the radio messages, one face per message kind.
Canvas Faces() {
    struct Look {
        uint32_t back, skin, hair, suit;
        int helmet;  // 0 none, 1 helmet with visor, 2 cap
        bool beard;
    };
    // The row number is the frame number in faces.spr, so a new look belongs at the end; inserting
    // one shifts the faces after it.
    const Look looks[RADIO_FACES] = {
        {Rgb(20, 40, 70), Rgb(230, 190, 160), Rgb(60, 40, 30), Rgb(40, 70, 130), 2, false},   // command
        {Rgb(20, 50, 40), Rgb(200, 150, 120), Rgb(20, 20, 20), Rgb(50, 110, 80), 1, false},   // wingman
        {Rgb(60, 24, 20), Rgb(190, 140, 110), Rgb(120, 30, 20), Rgb(110, 40, 30), 0, true},   // corsair
        {Rgb(40, 30, 60), Rgb(240, 200, 180), Rgb(210, 170, 60), Rgb(90, 60, 130), 0, false}, // officer
        {Rgb(30, 30, 30), Rgb(160, 120, 90), Rgb(200, 200, 200), Rgb(70, 70, 70), 2, true},   // veteran
        {Rgb(10, 40, 60), Rgb(220, 180, 150), Rgb(40, 30, 20), Rgb(30, 90, 120), 1, false},   // scout
        {Rgb(50, 40, 10), Rgb(180, 130, 100), Rgb(30, 20, 10), Rgb(120, 100, 40), 0, false},  // trader
        {Rgb(30, 10, 10), Rgb(120, 200, 120), Rgb(20, 60, 20), Rgb(60, 20, 20), 1, false},    // stranger
    };
    return Canvas::Strip(FACE_S, FACE_S, RADIO_FACES, [&](Canvas &c, int f) {
        const Look &l = looks[f];
        // The background fades towards black from top to bottom, reaching about 64 percent at the
        // last row. The figure is then built from back to front, each part covering the one
        // before.
        c.Each([&](int x, int y) { c.Set(x, y, Mix(l.back, Rgb(0, 0, 0), y / 80.0)); });
        const double cx = FACE_S / 2.0;
        c.Poly({{6, 52}, {12, 40}, {cx, 36}, {FACE_S - 12.0, 40}, {FACE_S - 6.0, 52}}, l.suit);  // shoulders
        c.Rect(21, 32, 31, 40, Shade(l.skin, 0.8));                                             // neck
        c.Ring(cx, 23, 0, 11, l.skin, 0.85, 1.0);                                               // head
        // With a helmet the visor covers the eyes, so hair, eyes and mouth are drawn only in the
        // other branch.
        if (l.helmet == 1) {
            c.Ring(cx, 21, 9, 14, Shade(l.suit, 1.3), 0.95, 1.0);
            c.Rect(13, 18, 39, 24, Mix(Rgb(40, 200, 255), Rgb(0, 0, 0), 0.35));                  // visor
        } else {
            // Hair fills rows 10 to 16 where they fall inside an ellipse half a pixel larger than
            // the head, so it follows the skull. A cap is painted over it afterwards.
            for (int x = 15; x < 37; ++x)
                for (int y = 10; y < 17; ++y)
                    if (std::hypot((x - cx) / 0.85, y - 23.0) < 11.5) c.Set(x, y, l.hair);
            if (l.helmet == 2) c.Rect(14, 9, 38, 14, Shade(l.suit, 1.2)), c.Rect(12, 13, 40, 15, Shade(l.suit, 0.8));
            c.Rect(20, 22, 24, 24, Rgb(30, 30, 40)), c.Rect(28, 22, 32, 24, Rgb(30, 30, 40));   // eyes
            c.Rect(23, 30, 30, 31, Shade(l.skin, 0.6));                                          // mouth
        }
        if (l.beard) c.Poly({{17, 26}, {cx, 36}, {35, 26}, {33, 30}, {cx, 34}, {19, 30}}, Shade(l.hair, 0.9));
    });
}

// A target's damage bar: frame f of 20 shows f / 19 of the length.
Canvas TargetBar(uint32_t colour) {
    return Canvas::Strip(BAR_W, BAR_H, 20, [&](Canvas &c, int f) {
        c.Rect(0, 0, BAR_W, BAR_H, Rgb(16, 20, 24));
        // The border takes a pixel at each end, leaving 78 to fill. Frame 0 is empty, frame 10
        // gives 78 * 10 / 19 = 41 and frame 19 fills all 78. The 19 must remain one less than the
        // number of frames.
        const int fill = (BAR_W - 2) * f / 19;
        for (int x = 1; x < 1 + fill; ++x)
            for (int y = 1; y < BAR_H - 1; ++y) c.Set(x, y, (x % 4 == 0) ? Shade(colour, 0.6) : Shade(colour, y == 1 ? 1.2 : 1.0));
        c.Frame(0, 0, BAR_W, BAR_H, Rgb(70, 80, 90));
    });
}

// Shapes in a unit box (x, y in -1..1, nose up), mirrored from their right half.
std::vector<std::pair<double, double>> Mirrored(const std::vector<std::pair<double, double>> &right) {
    // The input runs down the right side from nose to tail; the loop walks back up the left side.
    // Points on the axis are not repeated: {0,-1}, {0.5,0}, {0,1} gains just {-0.5,0} and closes
    // as a four-cornered shape.
    std::vector<std::pair<double, double>> all = right;
    for (auto it = right.rbegin(); it != right.rend(); ++it)
        if (it->first != 0) all.push_back({-it->first, it->second});
    return all;
}
std::vector<std::pair<double, double>> Placed(const std::vector<std::pair<double, double>> &unit, double cx, double cy,
                                              double sx, double sy) {
    // Scales first and then moves to the centre. Rows grow downwards, so a unit y of -1, the nose,
    // ends up at the top.
    std::vector<std::pair<double, double>> out;
    for (const auto &q : unit) out.push_back({cx + q.first * sx, cy + q.second * sy});
    return out;
}

// The target icon by HUDIcon: a green outline display of the kind of object.
Canvas ShipsIcons() {
    // Index is the frame number, shared with labels. An empty entry sends the frame to one of the
    // hand-drawn branches below, or to the question mark; the list must have at least
    // SHIPS_ICON_FRAMES entries.
    const std::vector<std::vector<std::pair<double, double>>> shapes = {
        {},
        Mirrored({{0, -1}, {0.2, -0.2}, {0.9, 0.5}, {0.9, 0.8}, {0.2, 0.6}, {0, 0.8}}),             // fighter
        Mirrored({{0, -1}, {0.35, -0.5}, {0.5, 0.1}, {1, 0.4}, {1, 0.9}, {0.3, 0.8}, {0, 0.9}}),   // heavy fighter
        Mirrored({{0, -1}, {0.18, -0.8}, {0.25, -0.2}, {0.45, 0}, {0.45, 0.6}, {0.3, 1}, {0, 0.95}}),  // capital ship
        {},                                                                                          // asteroid (drawn)
        {},                                                                                          // mine (drawn)
        Mirrored({{0, -0.6}, {0.7, -0.6}, {0.7, 0.6}, {0, 0.6}}),                                    // container
        {},                                                                                          // station (drawn)
        Mirrored({{0, -1}, {0.12, -0.7}, {0.12, 0.7}, {0.35, 1}, {0, 0.85}}),                        // missile
        Mirrored({{0, -0.8}, {0.5, 0}, {0, 0.8}}),                                                   // beacon
        Mirrored({{0, -0.9}, {0.15, -0.9}, {0.15, -0.1}, {0.7, 0.2}, {0.7, 0.8}, {0, 0.8}}),         // turret
        {},                                                                                          // unknown
    };
    const char *labels[SHIPS_ICON_FRAMES] = {"NO TARGET", "FIGHTER", "HEAVY", "CAPITAL", "ROCK", "MINE",
                                             "CARGO", "STATION", "MISSILE", "BEACON", "TURRET", "UNKNOWN"};
    const uint32_t line = Rgb(90, 255, 140), fill = Rgb(20, 90, 50);
    return Canvas::Strip(SHIPS_W, SHIPS_H, SHIPS_ICON_FRAMES, [&](Canvas &c, int f) {
        c.Rect(0, 0, SHIPS_W, SHIPS_H, Rgb(4, 14, 10));
        for (int y = 1; y < SHIPS_H; y += 3) c.Rect(0, y, SHIPS_W, y + 1, Rgb(6, 22, 14));
        // The centre lies above the middle of the picture: with a scale of 18 a shape spans rows 6
        // to 42, which leaves the label room from row 45.
        const double cx = SHIPS_W / 2.0, cy = 24;
        // Fills first and strokes afterwards, so the fill cannot cover the outline. The modulo
        // joins the last point back to the first.
        auto outline = [&](const std::vector<std::pair<double, double>> &pts) {
            c.Poly(pts, fill);
            for (size_t i = 0; i < pts.size(); ++i)
                c.Line(pts[i].first, pts[i].second, pts[(i + 1) % pts.size()].first, pts[(i + 1) % pts.size()].second, line);
        };
        if (f == 0) {
            c.Centred(static_cast<int>(cx), 22, labels[0], Rgb(40, 110, 70));
            return;
        }
        if (!shapes[static_cast<size_t>(f)].empty()) {
            outline(Placed(shapes[static_cast<size_t>(f)], cx, cy, 18, 18));
        } else if (f == 4) {
            std::vector<std::pair<double, double>> rock;
            for (int i = 0; i < 11; ++i) {
                // Eleven points with radii of 14 to 19, flattened to 0.8 in height. The hash takes
                // only the point's index, so the rock does not depend on any random state.
                const double a = i * 2 * PI / 11, r = 14 + (menuart::Hash(static_cast<uint32_t>(i), 7) % 6);
                rock.push_back({cx + r * std::cos(a), cy + r * 0.8 * std::sin(a)});
            }
            outline(rock);
        } else if (f == 5) {
            c.Ring(cx, cy, 0, 10, fill);
            c.Ring(cx, cy, 9, 10.5, line);
            for (int i = 0; i < 8; ++i) {
                // Eight spikes, 45 degrees apart, start at the body's radius of 10 and end at 16.
                const double a = i * PI / 4;
                c.Line(cx + 10 * std::cos(a), cy + 10 * std::sin(a), cx + 16 * std::cos(a), cy + 16 * std::sin(a), line, 2);
            }
        } else if (f == 7) {
            // With sx at 1.4 the ring reaches 24.5 pixels sideways but 17.5 up and down, like a
            // wheel seen at an angle. The bar through the middle is its axis.
            c.Ring(cx, cy, 12, 17, fill, 1.4, 1.0);
            c.Ring(cx, cy, 16, 17.5, line, 1.4, 1.0);
            c.Ring(cx, cy, 11, 12.5, line, 1.4, 1.0);
            c.Rect(static_cast<int>(cx) - 2, static_cast<int>(cy) - 16, static_cast<int>(cx) + 2, static_cast<int>(cy) + 16, line);
        } else {
            c.Centred(static_cast<int>(cx), 12, "?", line, 3);
        }
        c.Centred(static_cast<int>(cx), SHIPS_H - 11, labels[f], Rgb(60, 170, 100));
    });
}

// Weapon icons by icon frame: lasers 0 to 2 and 6, 7, 10, 11; missiles 3 to 5 and 8, 9.
Canvas WeaponIcons() {
    const char *labels[WEAPON_ICON_FRAMES] = {"LASER", "PULSE", "ION", "MISSILE", "TORPEDO", "S-BOMB",
                                              "BEAM", "PLASMA", "ROCKET", "SWARM", "EMP", "NOVA"};
    // labels, laser and tint are all read with the same frame number and must be kept in step.
    // SampleWeaponSystem lists 0 to 2 beside its lasers and 3 to 5 beside its missiles, which fits
    // this order.
    const bool laser[WEAPON_ICON_FRAMES] = {true, true, true, false, false, false, true, true, false, false, true, true};
    const uint32_t tint[WEAPON_ICON_FRAMES] = {Rgb(255, 80, 70),  Rgb(255, 170, 60), Rgb(90, 170, 255), Rgb(230, 230, 240),
                                               Rgb(240, 200, 90), Rgb(255, 120, 255), Rgb(120, 255, 120), Rgb(80, 255, 230),
                                               Rgb(220, 220, 200), Rgb(250, 250, 120), Rgb(140, 140, 255), Rgb(255, 255, 255)};
    return Canvas::Strip(ICON_W, ICON_H, WEAPON_ICON_FRAMES, [&](Canvas &c, int f) {
        c.Rect(0, 0, ICON_W, ICON_H, Rgb(8, 12, 18));
        const uint32_t t = tint[f];
        if (laser[f]) {
            for (int k = 0; k < 3; ++k) {
                const int y = 12 + k * 8;
                // The broad dim stroke goes first and the thin bright one over it, which makes the
                // beam look as if it glows.
                c.Line(14, y, 78, y, Shade(t, 0.35), 5);
                c.Line(14, y, 78, y, t, 2);
                c.Ring(14, y + 0.5, 0, 3, Rgb(255, 255, 255));
            }
        } else {
            // One bomb for frame 5, three missiles for frame 9 and two for the other missile
            // icons.
            const int n = f == 5 ? 1 : f == 9 ? 3 : 2;
            for (int k = 0; k < n; ++k) {
                // Spreads the missiles over 18 rows: at 12 and 30 for two, at 12, 21 and 30 for
                // three. The case of one is split off because n - 1 would be zero.
                const double y = n == 1 ? 20 : 12 + k * (18.0 / (n - 1));
                if (f == 5) {
                    c.Ring(45, 20, 0, 11, Shade(t, 0.5));
                    c.Ring(45, 20, 8, 11, t);
                    c.Line(45, 9, 50, 3, t, 2);
                } else {
                    c.Poly({{16, y - 3}, {66, y - 3}, {76, y}, {66, y + 3}, {16, y + 3}}, Shade(t, 0.8));
                    c.Poly({{16, y - 3}, {10, y - 7}, {22, y - 3}}, t);
                    c.Poly({{16, y + 3}, {10, y + 7}, {22, y + 3}}, t);
                    c.Line(6, y, 12, y, Rgb(255, 160, 40), 2);
                }
            }
        }
        c.Centred(ICON_W / 2, ICON_H - 11, labels[f], Mix(t, Rgb(255, 255, 255), 0.4));
        c.Frame(0, 0, ICON_W, ICON_H, Rgb(50, 60, 70));
    });
}

// The crosshair: frames 0 to 9 and 20 to 23 laser sights; 10 to 19 missile sights in two
// sets of five (no lock, locking, locked, dumb-fire, smart bomb).
Canvas Crosshatch() {
    return Canvas::Strip(CROSS_S, CROSS_S, CROSSHATCH_FRAMES, [&](Canvas &c, int f) {
        const double m = CROSS_S / 2.0;
        if (f >= 10 && f < 20) {
            // The five kinds repeat in both sets, so frames 12 and 17 are both the locked sight.
            // SampleWeaponSystem lists 10, 11 and 12 for Viper, 13 for Hornet and 14 for
            // SmartBomb, in line with these kinds.
            const int kind = (f - 10) % 5;
            const uint32_t colours[5] = {Rgb(220, 230, 240), Rgb(255, 220, 60), Rgb(255, 60, 50), Rgb(240, 200, 120), Rgb(255, 120, 255)};
            // The second set differs only in colour, mixed 40 percent towards light blue.
            const uint32_t col = f >= 15 ? Mix(colours[kind], Rgb(120, 200, 255), 0.4) : colours[kind];
            if (kind <= 2) {
                // The corner brackets jump inwards from 18 to 12 pixels once locked; their
                // seven-pixel arms point back towards the axes.
                const double r = kind == 2 ? 12 : 18;
                for (int sx : {-1, 1})
                    for (int sy : {-1, 1}) {
                        c.Line(m + sx * r, m + sy * r, m + sx * (r - 7), m + sy * r, col, 2);
                        c.Line(m + sx * r, m + sy * r, m + sx * r, m + sy * (r - 7), col, 2);
                    }
                if (kind == 1)
                    for (int i = 0; i < 4; ++i) {
                        const double a = i * PI / 2 + PI / 4;
                        c.Line(m + 8 * std::cos(a), m + 8 * std::sin(a), m + 12 * std::cos(a), m + 12 * std::sin(a), col, 2);
                    }
                // The second diamond paints KEY over the middle of the first, which leaves a
                // hollow outline. It has to come second, and the centre dot is set after both.
                if (kind == 2) c.Poly({{m, m - 7}, {m + 7, m}, {m, m + 7}, {m - 7, m}}, col), c.Poly({{m, m - 4}, {m + 4, m}, {m, m + 4}, {m - 4, m}}, KEY);
            } else if (kind == 3) {
                c.Ring(m, m, 10, 12, col);
                c.Line(m, m - 18, m, m - 8, col, 2), c.Line(m, m + 8, m, m + 18, col, 2);
            } else {
                c.Ring(m, m, 17, 19, col);
                c.Ring(m, m, 6, 8, col);
            }
            c.Set(static_cast<int>(m), static_cast<int>(m), col);
            return;
        }
        // Frame 20 maps to variant 6 and frame 23 to variant 9, so these four draw the same sights
        // as frames 6 to 9.
        const int variant = f < 10 ? f : f - 14;  // 20..23 continue the laser set
        // Colour, gap, length and outer ring follow from the variant number with different
        // periods, so that the sights differ. Variant 7 has a half-mixed colour, gap 4 + 1 = 5,
        // length 8 + 6 = 14 and, being odd, a ring at radius 20, still inside the half size of 24.
        const uint32_t col = Mix(Rgb(120, 255, 160), Rgb(255, 120, 80), (variant % 5) / 4.0);
        const double gap = 4 + variant % 3, len = 8 + (variant % 4) * 2;
        c.Line(m - gap - len, m, m - gap, m, col, 2), c.Line(m + gap, m, m + gap + len, m, col, 2);
        c.Line(m, m - gap - len, m, m - gap, col, 2), c.Line(m, m + gap, m, m + gap + len, col, 2);
        if (variant % 2) c.Ring(m, m, gap + len + 1, gap + len + 2.5, Shade(col, 0.8));
        c.Set(static_cast<int>(m), static_cast<int>(m), col);
    });
}

// The auto-aim crosshair: brackets that close in (second image) when the target is in the sights.
Canvas AutoAim(int size, bool onTarget) {
    Canvas c(size, size);
    // All measures scale with size. At 128 the brackets stand 57.6 pixels from the centre and
    // close in to 35.8 on target; at 96 it is 43.2 and 26.9.
    const double m = size / 2.0, r = onTarget ? size * 0.28 : size * 0.45, arm = size * 0.12;
    const uint32_t col = onTarget ? Rgb(255, 70, 60) : Rgb(110, 220, 255);
    for (int sx : {-1, 1})
        for (int sy : {-1, 1}) {
            c.Line(m + sx * r, m + sy * r, m + sx * (r - arm), m + sy * r, col, 2);
            c.Line(m + sx * r, m + sy * r, m + sx * r, m + sy * (r - arm), col, 2);
        }
    if (onTarget)
        for (int i = 0; i < 4; ++i) {
            const double a = i * PI / 2;
            c.Line(m + (r + 3) * std::cos(a), m + (r + 3) * std::sin(a), m + (r + 9) * std::cos(a), m + (r + 9) * std::sin(a), col, 2);
        }
    return c;
}

// The player's target marker at the window's edge: an arrow pointing up (the player turns it
// away from the screen's centre). Frames: 0 secondary targets, 1 enemies, 2 type-3 targets
// (green), 3 any other kind (yellow).
Canvas TargetMarker() {
    const uint32_t colours[4] = {Rgb(200, 210, 220), Rgb(255, 50, 40), Rgb(60, 240, 90), Rgb(255, 230, 60)};
    return Canvas::Strip(MARKER_S, MARKER_S, 4, [&](Canvas &c, int f) {
        const double m = MARKER_S / 2.0;
        const std::vector<std::pair<double, double>> arrow = {{m, 1}, {MARKER_S - 3.0, 15}, {m + 4, 12}, {m + 4, 22}, {m - 4, 22}, {m - 4, 12}, {3, 15}};
        // A dark arrow first, then a smaller bright one on top, so that a dark border remains
        // around the coloured shape.
        c.Poly(arrow, Shade(colours[f], 0.45));
        c.Poly(Placed({{0, -1}, {0.75, 0.4}, {0.25, 0.2}, {0.25, 1}, {-0.25, 1}, {-0.25, 0.2}, {-0.75, 0.4}}, m, 12.5, 7, 9), colours[f]);
    });
}

// The speed gauge: frame f lights f + 1 of 16 segments from the bottom.
Canvas SpeedGauge(const Palette &pal) {
    return Canvas::Strip(SPEED_W, SPEED_H, SPEED_FRAMES, [&](Canvas &c, int f) {
        c.Rect(0, 0, SPEED_W, SPEED_H, pal.screen);
        // Whole rows per segment: 108 / 16 gives 6, so 16 segments use 96 rows and the top 12 stay
        // plain screen.
        const int seg = SPEED_H / SPEED_FRAMES;
        for (int s = 0; s < SPEED_FRAMES; ++s) {
            // Segments are counted from the bottom. Each one paints four of its six rows, and the
            // two above it form the gap to the next.
            const int y1 = SPEED_H - s * seg, y0 = y1 - seg + 2;
            const double t = static_cast<double>(s) / (SPEED_FRAMES - 1);
            const uint32_t lit = Mix(pal.accent, Rgb(255, 255, 255), t * 0.5);
            // Frame 0 already lights the lowest segment, so the strip has no completely dark
            // frame.
            const bool on = s <= f;
            // Lower segments are narrower: the inset is 6 at the bottom and 3 at the top, so the
            // bar widens as speed rises.
            const int inset = 3 + (SPEED_FRAMES - 1 - s) / 4;
            c.Rect(inset, y0, SPEED_W - inset, y1, on ? lit : Mix(pal.screen, pal.accent, 0.12));
        }
    });
}

// The shield gauge over the fire button: a bright shield emblem whose level follows the shield.
Canvas ShieldGauge(const Palette &pal) {
    Canvas c(SHIELD_W, SHIELD_H);
    const double cx = SHIELD_W / 2.0, cy = SHIELD_H / 2.0;
    // Uses the same centre and 1.15 stretch as the base in Panel, so the two ovals coincide. A
    // radius of 40 exceeds half the height of 76, so this picture clips the ring slightly at the
    // top and bottom.
    c.Ring(cx, cy, 30, 40, pal.accent, 1.15, 1.0);
    c.Ring(cx, cy, 33, 37, pal.glow, 1.15, 1.0);
    c.Ring(cx, cy, 0, 30, Mix(pal.dark, pal.accent, 0.35), 1.15, 1.0);
    c.Centred(static_cast<int>(cx), static_cast<int>(cy) - 8, "FIRE", Rgb(255, 255, 255), 2);
    return c;
}

// The hyperjump button: 0 ready, 1 and 2 brighter calls to jump.
Canvas JumpButton(const Palette &pal) {
    const uint32_t colours[3] = {pal.accent, Rgb(80, 255, 120), Rgb(255, 200, 60)};
    return Canvas::Strip(JUMP_W, JUMP_H, 3, [&](Canvas &c, int f) {
        c.Rect(0, 0, JUMP_W, JUMP_H, Shade(colours[f], 0.3));
        c.Frame(0, 0, JUMP_W, JUMP_H, colours[f]);
        c.Frame(1, 1, JUMP_W - 1, JUMP_H - 1, Shade(colours[f], 0.7));
        for (int i = 0; i < 3; ++i) c.Poly({{8.0 + i * 7, 6}, {14.0 + i * 7, 13}, {8.0 + i * 7, 20}}, colours[f]);
        // The text's centre is moved 12 pixels to the right to clear the three arrowheads, which
        // end at x = 28.
        c.Centred(JUMP_W / 2 + 12, 6, "JUMP", Rgb(255, 255, 255), 2);
    });
}

// The auto-fire button: 0 off, 1 on.
Canvas AutoFire(const Palette &pal) {
    return Canvas::Strip(AUTO_W, AUTO_H, 2, [&](Canvas &c, int f) {
        const uint32_t col = f ? Rgb(80, 240, 110) : Shade(pal.light, 0.6);
        c.Rect(0, 0, AUTO_W, AUTO_H, f ? Rgb(16, 60, 26) : Shade(pal.dark, 1.1));
        c.Frame(0, 0, AUTO_W, AUTO_H, col);
        c.Ring(12, AUTO_H / 2.0, 0, 5, f ? Rgb(120, 255, 140) : Rgb(40, 50, 50));
        c.Text(24, 7, f ? "AUTO FIRE ON" : "AUTO FIRE", col);
    });
}

// The bay lights: frame b is the colour of bay b.
Canvas WeaponLed() {
    // Four frames for the four light positions that CockpitDefinitionText writes under WeaponPos.
    const uint32_t colours[4] = {Rgb(80, 255, 110), Rgb(255, 210, 60), Rgb(255, 140, 40), Rgb(255, 70, 70)};
    return Canvas::Strip(LED_W, LED_H, 4, [&](Canvas &c, int f) {
        c.Rect(0, 0, LED_W, LED_H, Shade(colours[f], 0.55));
        c.Rect(1, 1, LED_W - 1, LED_H - 1, colours[f]);
        c.Rect(2, 1, LED_W - 4, 3, Mix(colours[f], Rgb(255, 255, 255), 0.6));
    });
}

// The mark over the weapon icon while the selected bay cannot fire.
Canvas DisabledBay() {
    Canvas c(ICON_W, ICON_H);
    // Diagonal stripes five pixels wide, repeating every 15: sums of x and y from 0 to 4 are red,
    // 5 to 14 stay KEY and 15 starts the next stripe. The icon remains visible between them.
    for (int y = 0; y < ICON_H; ++y)
        for (int x = 0; x < ICON_W; ++x)
            if (((x + y) / 5) % 3 == 0) c.Set(x, y, Rgb(150, 20, 20));
    c.Rect(14, 17, ICON_W - 14, 33, Rgb(40, 0, 0));
    c.Frame(14, 17, ICON_W - 14, 33, Rgb(255, 60, 50));
    c.Centred(ICON_W / 2, 21, "OFFLINE", Rgb(255, 90, 80));
    return c;
}

// A hull gauge: the ship seen from above, filled by its hull; frame k shows (k + 1) / 10.
Canvas HullGauge(const std::vector<std::pair<double, double>> &rightHalf, uint32_t seed) {
    // The outline spans 52 pixels to each side and 50 up and down around a centre four rows below
    // the middle, which leaves the top rows free for the HULL caption in Panel.
    const std::vector<std::pair<double, double>> shape = Placed(Mirrored(rightHalf), HULL_W / 2.0, HULL_H / 2.0 + 4, 52, 50);
    Canvas mask(HULL_W, HULL_H);
    // The silhouette is filled once with the marker value 1 and then read by every frame. It is a
    // mask and not a colour, and it needs KEY to be something other than 1.
    mask.Poly(shape, 1);
    return Canvas::Strip(HULL_W, HULL_H, HULL_FRAMES, [&](Canvas &c, int f) {
        const double t = (f + 1.0) / HULL_FRAMES;
        const uint32_t col = Health(t);
        c.Each([&](int x, int y) {
            if (mask.Get(x, y) != 1) return;
            // A pixel is on the edge when one of its four neighbours lies outside the silhouette;
            // beyond the picture Get returns KEY, which counts as outside.
            const bool edge = mask.Get(x - 1, y) != 1 || mask.Get(x + 1, y) != 1 || mask.Get(x, y - 1) != 1 || mask.Get(x, y + 1) != 1;
            // damage shows as dark scars, more of them the lower the hull
            const double scar = (menuart::Hash(static_cast<uint32_t>(x / 3) + seed, static_cast<uint32_t>(y / 3)) & 1023) / 1023.0;
            // The scar value belongs to a block of 3 by 3 pixels and does not depend on the frame,
            // so damage spreads as the hull drops instead of flickering. A block at 0.6 is dark at
            // t = 0.5, where the limit is 0.55, and whole at t = 0.6. At t = 1 no block passes the
            // limit, and edge pixels stay bright throughout.
            if (edge) c.Set(x, y, Mix(col, Rgb(255, 255, 255), 0.35));
            else if (scar > t + 0.05) c.Set(x, y, Shade(col, 0.25));
            else c.Set(x, y, Shade(col, 0.55 + 0.35 * (1 - static_cast<double>(y) / HULL_H)));
        });
        // the centre spine
        for (int y = 20; y < HULL_H - 16; ++y)
            if (mask.Get(HULL_W / 2, y) == 1) c.Set(HULL_W / 2, y, Shade(col, 0.35));
    });
}

struct HullShape {
    const char *file;  // the sprite path of the hull table
    // Right half only, in unit coordinates from nose to tail, in the order Mirrored expects.
    std::vector<std::pair<double, double>> right;
};

// Four fed, four pir and two watch outlines, the same split as the cockpits in the HULLS table.
// The paths carry no extension, and the first of each group is the defaultHull of a style, so
// renaming one of those means changing CockpitStyles too.
std::vector<HullShape> HullShapes() {
    return {
        {"gfx/hud_fed/hull_fed1", {{0, -1}, {0.12, -0.6}, {0.2, 0}, {0.75, 0.45}, {0.75, 0.7}, {0.22, 0.6}, {0.15, 0.85}, {0, 0.8}}},
        {"gfx/hud_fed/hull_fed2", {{0, -1}, {0.15, -0.5}, {0.3, -0.1}, {0.95, 0.35}, {0.9, 0.55}, {0.3, 0.5}, {0.2, 0.85}, {0, 0.75}}},
        {"gfx/hud_fed/hull_fed3", {{0, -0.9}, {0.3, -0.7}, {0.45, -0.2}, {0.9, 0.1}, {0.9, 0.6}, {0.45, 0.55}, {0.3, 0.9}, {0, 0.85}}},
        {"gfx/hud_fed/hull_fed4", {{0, -1}, {0.1, -0.5}, {1.0, 0.0}, {1.0, 0.2}, {0.15, 0.35}, {0.3, 0.85}, {0, 0.8}}},
        {"gfx/hud/hull_pir1", {{0, -0.8}, {0.3, -0.6}, {0.5, 0.1}, {0.6, 0.6}, {0.25, 0.9}, {0, 0.7}}},
        {"gfx/hud/hull_pir2", {{0, -1}, {0.2, -0.7}, {0.3, -0.2}, {0.7, -0.3}, {0.75, 0.3}, {0.3, 0.4}, {0.35, 0.9}, {0, 0.8}}},
        {"gfx/hud/hull_pir3", {{0, -0.6}, {0.15, -0.6}, {0.3, -1}, {0.5, -1}, {0.55, 0.9}, {0.3, 0.9}, {0.2, 0.5}, {0, 0.5}}},
        {"gfx/hud/hull_pir4", {{0, -1}, {0.35, -0.8}, {0.5, -0.3}, {0.8, -0.1}, {0.85, 0.5}, {0.5, 0.6}, {0.45, 0.95}, {0, 0.9}}},
        {"gfx/hud_wat/hull_watch1", {{0, -0.95}, {0.35, -0.85}, {0.6, -0.5}, {0.7, 0}, {0.6, 0.55}, {0.35, 0.85}, {0, 0.95}}},
        {"gfx/hud_wat/hull_watch2", {{0, -1}, {0.08, -0.6}, {0.9, -0.45}, {0.9, -0.3}, {0.1, -0.25}, {0.7, 0.05}, {0.7, 0.18}, {0.08, 0.2}, {0.06, 0.95}, {0, 0.95}}},
    };
}

// --- files ---------------------------------------------------------------------------------

bool Sprite(const std::filesystem::path &staging, const std::string &path, const Canvas &c, int stripes,
            const std::string &flags = "TRANS_COLOR") {
    // Splits at the last slash into folder and file name, so the path must contain one. stripes is
    // the height of a single frame for a strip and 0 for a plain picture; callers have to pass the
    // height the painter used.
    const size_t slash = path.rfind('/');
    return menuart::WriteSprite(staging, path.substr(0, slash), path.substr(slash + 1), c.p, stripes, flags);
}

// Paths are kept with forward slashes for writing files, while the definition text refers to the
// same pictures with backslashes.
std::string Back(const std::string &path) {
    std::string s = path;
    std::replace(s.begin(), s.end(), '/', '\\');
    return s;
}

}  // namespace

const std::vector<CockpitStyle> &CockpitStyles() {
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    // Order matters: GenerateCockpit takes the first entry's palette for the shared radar.
    static const std::vector<CockpitStyle> styles = {
        {"ui\\cockpit.def", "gfx/hud_wat", 0, "gfx/hud_wat/hull_watch1.spr"},
        {"ui\\fed_ship_cockpit.def", "gfx/hud_fed", 1, "gfx/hud_fed/hull_fed1.spr"},
        {"ui\\pir_ship_cockpit.def", "gfx/hud_pir", 2, "gfx/hud/hull_pir1.spr"},
    };
    return styles;
}

std::string CockpitDefinitionText(const CockpitStyle &s) {
    // Pictures come from two places: own holds those painted in the style's palette, shared those
    // that all the cockpits use.
    const std::string own = Back(s.folder) + "\\", shared = Back(SHARED) + "\\";
    DefWriter w;
    w.Comment("The cockpit: where every HUD element sits (x, y, picture).");
    w.Section("gfx");
    // Writes the usual entry of x, y and picture. The file names must match those GenerateCockpit
    // writes, as nothing here checks that a picture exists.
    auto entry = [&](const char *key, int x, int y, const std::string &file) { w.Key(key).Int(x).Int(y).String(file); };
    w.Key("HudFont").String("sp_age_bl_12");
    entry("radar", RADAR_X, RADAR_Y, shared + "radar.spr");
    entry("top", 0, 0, own + "top.spr");
    entry("TShield", BAR_X, TSHIELD_Y, shared + "tshield.spr");
    entry("TSystem", BAR_X, TSYSTEM_Y, shared + "tsystem.spr");
    entry("THull", BAR_X, THULL_Y, shared + "thull.spr");
    entry("TopMsgFace", FACE_X, FACE_Y, shared + "faces.spr");
    w.Key("TopMsgFrame").Int(s.faceFrame);
    w.Key("TopMsgFont").String("sp_age_12");
    w.Key("TopMsgPos").Int(FACE_X + FACE_S + 8).Int(FACE_Y + 2);
    entry("AutoFire", AUTO_X, AUTO_Y, own + "autofire.spr");
    w.Key("StylusControlArea").Int(0).Int(100).Int(W).Int(412);
    entry("speed", SPEED_X, SPEED_Y, own + "speed.spr");
    entry("shield", SHIELD_X, SHIELD_Y, own + "shield.spr");
    entry("jumpbutton", JUMP_X, JUMP_Y, own + "jump.spr");
    // Half the sprite's size is taken off the centre of the 3D view, which puts the crosshair's
    // middle at (240, 256), where the auto-aim pictures are centred as well.
    entry("crosshatch", W / 2 - CROSS_S / 2, VIEW_H / 2 - CROSS_S / 2, shared + "crosshatch.spr");
    // The offset of 64 is half the 128 passed to AutoAim for the easy pictures, and the 48 further
    // down is half of 96 for the normal ones. A new size must be changed in GenerateCockpit too.
    entry("crosshatchauto_easy_0", W / 2 - 64, VIEW_H / 2 - 64, shared + "autoaim_easy_0.bmp");
    entry("crosshatchauto_easy_1", W / 2 - 64, VIEW_H / 2 - 64, shared + "autoaim_easy_1.bmp");
    entry("crosshatchauto_normal_0", W / 2 - 48, VIEW_H / 2 - 48, shared + "autoaim_normal_0.bmp");
    entry("crosshatchauto_normal_1", W / 2 - 48, VIEW_H / 2 - 48, shared + "autoaim_normal_1.bmp");
    // after the position: the hull gauge of ships the hull table does not name
    w.Key("hull").Int(HULL_X).Int(HULL_Y).String(Back(s.defaultHull));
    entry("ships", SHIPS_X, SHIPS_Y, shared + "ships.spr");
    // Six numbers for each of the four bays: the light's position, then those of the icon and the
    // count. The lights fall at x = 52, 70, 88 and 106.
    w.Key("WeaponPos");
    for (int b = 0; b < 4; ++b) {
        w.Int(LED_X + b * LED_STEP).Int(LED_Y);
        // Only the first bay carries real icon and count positions; the others write zeros so that
        // each group keeps its six numbers.
        if (b == 0) w.Int(ICON_X).Int(ICON_Y).Int(COUNT_X).Int(COUNT_Y);
        else w.Int(0).Int(0).Int(0).Int(0);
    }
    w.Key("TextPos").Int(TEXT_CX).Int(TEXT_Y).Int(RANGE_RX).Int(RANGE_Y).Int(TEXT_CX).Int(470).Int(TEXT_CX).Int(484);
    w.Key("MsgPos").Int(12).Int(344);
    w.Key("WeaponIcon").String(shared + "weapons.spr");
    entry("DisabledBay", ICON_X - 4, ICON_Y - 4, shared + "disabledbay.spr");
    w.Key("WeaponLed").String(shared + "weaponled.spr");
    // The panel starts directly under the view at row 512, and the console at CONSOLE_Y, the same
    // offsets Panel and Tubes subtract while painting.
    entry("cockpit", 0, VIEW_H, own + "cockpit.spr");
    entry("tubes", 0, CONSOLE_Y, own + "tubes.bmp");
    // An empty string reports a failed writer; GenerateCockpit tests for it before writing the
    // file.
    return w.ok() ? w.Text() : std::string();
}

bool GenerateCockpit(const std::filesystem::path &staging) {
    const std::string shared = SHARED;
    // The radar is shared by all cockpits but needs a palette, so it takes the one of the first
    // style.
    Palette wat = PaletteOf(CockpitStyles()[0]);
    // The chain stops at the first failure, and pictures after it are not even painted. Files
    // written before that point are left in staging.
    bool ok = Sprite(staging, shared + "/radar", RadarFrame(wat), 0) &&
              Sprite(staging, shared + "/tshield", TargetBar(Rgb(80, 170, 255)), BAR_H) &&
              Sprite(staging, shared + "/thull", TargetBar(Rgb(90, 230, 110)), BAR_H) &&
              Sprite(staging, shared + "/tsystem", TargetBar(Rgb(240, 200, 60)), BAR_H) &&
              Sprite(staging, shared + "/faces", Faces(), FACE_S) &&
              Sprite(staging, "gfx/pilotfaceframe", FaceFrame(), FACE_S) &&
              Sprite(staging, shared + "/crosshatch", Crosshatch(), CROSS_S) &&
              Sprite(staging, shared + "/ships", ShipsIcons(), SHIPS_H) &&
              Sprite(staging, shared + "/weapons", WeaponIcons(), ICON_H) &&
              Sprite(staging, shared + "/disabledbay", DisabledBay(), 0) &&
              Sprite(staging, shared + "/weaponled", WeaponLed(), LED_H) &&
              Sprite(staging, shared + "/target", TargetMarker(), MARKER_S) &&
              menuart::WriteBitmap(staging, shared + "/autoaim_easy_0.bmp", AutoAim(128, false).p) &&
              menuart::WriteBitmap(staging, shared + "/autoaim_easy_1.bmp", AutoAim(128, true).p) &&
              menuart::WriteBitmap(staging, shared + "/autoaim_normal_0.bmp", AutoAim(96, false).p) &&
              menuart::WriteBitmap(staging, shared + "/autoaim_normal_1.bmp", AutoAim(96, true).p);
    // Gives each hull its own scar pattern. The step of 977 is far larger than the 40 block
    // columns of a gauge, so no two hulls share hash inputs. Seeds follow the list order, so
    // inserting a hull changes the scars of those after it.
    uint32_t seed = 1;
    for (const HullShape &h : HullShapes()) ok = ok && Sprite(staging, h.file, HullGauge(h.right, seed++ * 977), HULL_H);
    for (const CockpitStyle &s : CockpitStyles()) {
        const Palette pal = PaletteOf(s);
        const std::string text = CockpitDefinitionText(s);
        // The definition is written before its pictures, and ok carries over between styles, so a
        // failure in one style also skips the files of the next.
        ok = ok && !text.empty() && WriteStagedFile(staging, s.file, text) &&
             Sprite(staging, s.folder + "/cockpit", Panel(pal), 0, "") &&
             menuart::WriteBitmap(staging, s.folder + "/tubes.bmp", Tubes(pal).p) &&
             Sprite(staging, s.folder + "/top", TopPanel(s, pal), 0) &&
             Sprite(staging, s.folder + "/speed", SpeedGauge(pal), SPEED_H) &&
             Sprite(staging, s.folder + "/shield", ShieldGauge(pal), 0, "TRANS_COLOR|ALPHA_LAYER") &&
             Sprite(staging, s.folder + "/jump", JumpButton(pal), JUMP_H) &&
             Sprite(staging, s.folder + "/autofire", AutoFire(pal), AUTO_H);
    }
    return ok;
}

}  // namespace tools
