/*
 * Gives menu pages their colour arithmetic, painted backgrounds, captions and file output. Picture
 * calls a function once for each pixel, Caption then draws text over the result, and WriteSprite
 * or WriteBitmap encodes and stages it. The backgrounds depend only on coordinates and a seed, so
 * they repeat exactly, and a piece painted separately with the same coordinates matches the full
 * page.
 */
#include "lib/menuart.h"

#include <algorithm>
#include <cmath>

#include "lib/datasetgenerators.h"
#include "lib/fontgenerator.h"

namespace tools::menuart {

// Out-of-range channels are clamped, so they cannot spill into each other; the top byte stays 0.
uint32_t Rgb(int r, int g, int b) {
    auto c = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
    return c(r) << 16 | c(g) << 8 | c(b);
}

uint32_t Mix(uint32_t a, uint32_t b, double t) {
    // Callers may pass a t outside 0..1, which then gives plain a or plain b.
    t = std::clamp(t, 0.0, 1.0);
    auto ch = [&](int s) { return static_cast<int>(((a >> s) & 0xFF) * (1 - t) + ((b >> s) & 0xFF) * t); };
    return Rgb(ch(16), ch(8), ch(0));
}

// A small deterministic hash for stars and noise.
uint32_t Hash(uint32_t x, uint32_t y) {
    // The products wrap at 32 bits, which is well defined for unsigned values.
    uint32_t h = x * 374761393u + y * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

BmpPicture Picture(int w, int h, const std::function<uint32_t(int, int)> &paint) {
    BmpPicture p;
    p.width = w;
    p.height = h;
    p.pixels.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.pixels[static_cast<size_t>(y) * w + x] = paint(x, y);
    return p;
}

// Text centred on cx with a dark drop shadow.
void Caption(BmpPicture &p, int cx, int y, const std::string &text, uint32_t colour, int scale) {
    const int x = cx - GlyphTextWidth(text, scale) / 2;
    // The shadow goes first so that the text covers it; its offset grows with the scale.
    PaintGlyphText(p, x + scale, y + scale, text, Rgb(10, 10, 24), scale);
    PaintGlyphText(p, x, y, text, colour, scale);
}

// Deep space: a violet-blue gradient, a faint nebula, stars.
uint32_t Space(int x, int y, int seed) {
    const double t = static_cast<double>(y) / H;
    uint32_t c = Mix(Rgb(6, 8, 28), Rgb(24, 10, 48), t);
    // The seed moves the nebula: its centre is at (300, 220) for seed 0 and at (340, 190) for seed
    // 1.
    const double nx = x - 300.0 - seed * 40, ny = y - 220.0 + seed * 30;
    const double neb = std::exp(-(nx * nx / 26000.0 + ny * ny / 9000.0));
    c = Mix(c, Rgb(80, 40, 120), neb * 0.6);
    // The seed also shifts the hashed column, so other seeds place the stars differently. About
    // one pixel in 997 turns white and one in 331 a dimmer blue.
    const uint32_t h = Hash(static_cast<uint32_t>(x) + seed * 7919u, static_cast<uint32_t>(y));
    if (h % 997 == 0) return Rgb(255, 255, 255);
    if (h % 331 == 0) return Mix(c, Rgb(170, 190, 255), 0.7);
    return c;
}

// The menu pages' background: space behind a faint grid of panel lines.
uint32_t MenuBackground(int x, int y) {
    uint32_t c = Space(x, y, 0);
    if (y % 32 == 0 || x % 32 == 0) c = Mix(c, Rgb(40, 70, 120), 0.25);
    return c;
}

BmpPicture TitleBanner(const std::string &heading) {
    BmpPicture p = Picture(W, 110, [](int x, int y) {
        uint32_t c = MenuBackground(x, y);
        // The last ten rows form a bar that is brightest at the middle; beyond 240 pixels from it,
        // Mix clamps the blend to the darker colour.
        if (y >= 100) c = Mix(Rgb(60, 120, 200), Rgb(200, 230, 255), 1.0 - std::abs(x - W / 2) / 240.0);
        return c;
    });
    Caption(p, W / 2, 14, "MORVANE II", Rgb(255, 214, 90), 4);
    Caption(p, W / 2, 62, heading, Rgb(150, 210, 255), 2);
    return p;
}

// A button plate per frame with its label; the corners cut off.
BmpPicture ButtonStrip(int w, const std::vector<std::string> &labels, uint32_t tint) {
    BmpPicture p = Picture(w, BUTTON_H * BUTTON_FRAMES, [&](int x, int yy) {
        const int y = yy % BUTTON_H;
        const size_t frame = static_cast<size_t>(yy / BUTTON_H);
        // Only an empty label blanks its frame. A frame past the end of the list still gets a
        // plate, just without text.
        if (frame < labels.size() && labels[frame].empty()) return KEY;  // a page without this button
        const int cut = 6;
        // Must precede the border test, or the border would fill the corners. Row 0 loses six
        // pixels on each side, row 5 one; the bottom corners stay square.
        if (x + y < cut || (w - 1 - x) + y < cut) return KEY;
        if (y == 0 || x == 0 || x == w - 1) return Mix(tint, Rgb(255, 255, 255), 0.5);
        // The tint fades downwards, from nearly 0.6 below the top border to just over 0.35 in the
        // last row.
        return Mix(Rgb(14, 20, 40), tint, 0.35 + 0.25 * (1.0 - y / static_cast<double>(BUTTON_H)));
    });
    // The second bound keeps surplus labels from being drawn below the strip.
    for (size_t f = 0; f < labels.size() && f < BUTTON_FRAMES; ++f)
        Caption(p, w / 2, static_cast<int>(f) * BUTTON_H + 8, labels[f], Rgb(255, 240, 180), 2);
    return p;
}

std::string Bytes(const std::vector<uint8_t> &b) { return std::string(b.begin(), b.end()); }

// folder/name.bmp and folder/name.spr beside it.
bool WriteSprite(const std::filesystem::path &staging, const std::string &folder, const std::string &name,
                 const BmpPicture &picture, int stripes, const std::string &flags, int alpha,
                 std::vector<SprAnimation> animations) {
    const std::vector<uint8_t> bmp = WriteBmp(picture);
    if (bmp.empty()) return false;
    SprDefinition def;
    // The bare file name is enough because both files go into the same folder.
    def.bmp = name + ".bmp";
    def.stripes = stripes;
    def.defFlagNames = flags;
    def.defAlpha = alpha;
    def.animations = std::move(animations);
    const std::string spr = WriteSpr(def);
    // An empty definition stops the chain before anything is staged; if the second write fails,
    // the bitmap remains.
    return !spr.empty() && WriteStagedFile(staging, folder + "/" + name + ".bmp", Bytes(bmp)) &&
           WriteStagedFile(staging, folder + "/" + name + ".spr", spr);
}

bool WriteBitmap(const std::filesystem::path &staging, const std::string &path, const BmpPicture &picture) {
    const std::vector<uint8_t> bmp = WriteBmp(picture);
    return !bmp.empty() && WriteStagedFile(staging, path, Bytes(bmp));
}

}  // namespace tools::menuart
