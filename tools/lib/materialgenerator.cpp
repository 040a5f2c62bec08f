/*
 * Fills square textures with palette indices from a seeded number sequence and gives each kind its
 * own colour ramp. GenerateMaterial derives the seed from kind and width and passes one Random to
 * the painter, which draws from it in a fixed order. Adding, removing or swapping a draw therefore
 * changes everything drawn after it. GenerateMaterials encodes and stages each kind at widths 16,
 * 32, 64, 128 and 256, and stops at the first failure.
 */
#include "lib/materialgenerator.h"

#include <algorithm>
#include <cmath>

#include "lib/datasetgenerators.h"

namespace tools {

namespace {

// The program's generator: x = x * 214013 + 2531011, 15 bits out.
class Random {
public:
    explicit Random(uint32_t seed) : x_(seed) {}
    int Next() {
        // The unsigned wrap at 32 bits is part of the sequence. Seed 1 gives x = 2745024 and so
        // returns 41.
        x_ = x_ * 214013u + 2531011u;
        return static_cast<int>((x_ >> 16) & 0x7FFF);
    }
    // n must be above zero, or the remainder divides by zero.
    int Below(int n) { return Next() % n; }

private:
    uint32_t x_;
};

// A 256-entry ramp between two colours through a middle one (0xRRGGBB each).
std::array<uint32_t, 256> Ramp(uint32_t dark, uint32_t middle, uint32_t light) {
    std::array<uint32_t, 256> palette{};
    for (int i = 0; i < 256; ++i) {
        const uint32_t from = i < 128 ? dark : middle, to = i < 128 ? middle : light;
        // t runs over 0..254 in each half, so entry 128 is exactly the middle colour and entry 255
        // falls just short of the light one where the two differ. For a channel going from 32 to
        // 112, entry 64 has t = 128 and gets 32 + 80 * 128 / 255 = 72.
        const int t = i < 128 ? i * 2 : (i - 128) * 2;
        uint32_t c = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            const int a = (from >> shift) & 0xFF, b = (to >> shift) & 0xFF;
            c |= static_cast<uint32_t>(a + (b - a) * t / 255) << shift;
        }
        palette[i] = c;
    }
    return palette;
}

// Smooth value noise that tiles over the texture: a lattice of 'cells' per side, bilinear.
std::vector<int> TiledNoise(int width, int cells, Random &random) {
    std::vector<int> lattice(static_cast<size_t>(cells) * cells);
    for (int &v : lattice) v = random.Below(256);
    std::vector<int> out(static_cast<size_t>(width) * width);
    for (int y = 0; y < width; ++y)
        for (int x = 0; x < width; ++x) {
            const double fx = double(x) * cells / width, fy = double(y) * cells / width;
            const int x0 = int(fx), y0 = int(fy);
            const double tx = fx - x0, ty = fy - y0;
            // The remainder joins the last cell to the first, which makes the noise tile. With
            // width 64 and 8 cells, x 63 lies at 7.875 and blends column 7 with column 0.
            auto at = [&](int cx, int cy) { return lattice[size_t((cy % cells) * cells + cx % cells)]; };
            const double top = at(x0, y0) * (1 - tx) + at(x0 + 1, y0) * tx;
            const double bottom = at(x0, y0 + 1) * (1 - tx) + at(x0 + 1, y0 + 1) * tx;
            out[size_t(y) * width + x] = int(top * (1 - ty) + bottom * ty);
        }
    return out;
}

uint8_t Clamp(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

void Hull(MaterialPicture &p, Random &random) {
    const int w = p.width;
    p.palette = Ramp(0x20242C, 0x707884, 0xD8DCE4);
    const std::vector<int> grain = TiledNoise(w, std::max(4, w / 8), random);
    const int plate = std::max(4, w / 4);  // plates of a quarter of the texture
    for (int y = 0; y < w; ++y)
        for (int x = 0; x < w; ++x) {
            // Alternate rows of plates are offset by half a plate, like laid sheet metal.
            const int px = (x + ((y / plate) % 2) * plate / 2) % w;
            // The shade is 150, 162 or 174 and the grain adds -25..25, so plain metal stays within
            // 125..199, between the seam's 40 and its lit edge's 215.
            const int shade = 150 + ((px / plate + y / plate) % 3) * 12;
            int v = shade + (grain[size_t(y) * w + x] - 128) / 5;
            // The first match wins: where a seam crosses a lit edge, the seam stays unbroken.
            if (px % plate == 0 || y % plate == 0) v = 40;           // seam
            else if (px % plate == 1 || y % plate == 1) v = 215;     // lit edge of the seam
            else if (px % plate == 2 && y % plate == 2 && w >= 32) v = 235;  // rivet
            p.texels[size_t(y) * w + x] = Clamp(v);
        }
}

void Panel(MaterialPicture &p, Random &random) {
    const int w = p.width;
    p.palette = Ramp(0x101418, 0x4C5460, 0xB0B8C0);
    // The top entries are warning stripes and lights.
    for (int i = 240; i < 248; ++i) p.palette[i] = 0xF0C020;
    // These replaced entries are no longer part of the ramp, so ordinary shades must stay below
    // 240.
    for (int i = 248; i < 256; ++i) p.palette[i] = 0x60E0FF;
    std::fill(p.texels.begin(), p.texels.end(), uint8_t(100));
    // Rectangular panels of random size and shade, each with a dark frame.
    const int count = 4 + w / 16;
    for (int n = 0; n < count; ++n) {
        const int x0 = random.Below(w), y0 = random.Below(w);
        // Sides run from 4 to w / 2 + 3, for example 4..11 at width 16.
        const int pw = 4 + random.Below(std::max(1, w / 2)), ph = 4 + random.Below(std::max(1, w / 2));
        // The range 60..209 keeps clear of the stripe and light entries.
        const int shade = 60 + random.Below(150);
        for (int y = 0; y < ph; ++y)
            for (int x = 0; x < pw; ++x) {
                const bool frame = x == 0 || y == 0 || x == pw - 1 || y == ph - 1;
                // Panels that cross an edge wrap to the other side, so the texture still tiles.
                // Later panels cover earlier ones.
                p.texels[size_t((y0 + y) % w) * w + (x0 + x) % w] = Clamp(frame ? 20 : shade);
            }
    }
    // A band of warning stripes and a row of lights.
    const int band = w / 8;
    // Painted after the panels so that they cannot hide it. At width 64 the band is 8 rows high
    // with diagonal stripes 4 texels wide; the lower limit of 2 on the stripe width applies at
    // width 16.
    for (int y = 0; y < band; ++y)
        for (int x = 0; x < w; ++x)
            p.texels[size_t(y) * w + x] = ((x + y) / std::max(2, band / 2)) % 2 ? 240 : 30;
    for (int x = 2; x < w; x += std::max(4, w / 8)) p.texels[size_t(w / 2) * w + x] = 250;
}

void Rock(MaterialPicture &p, Random &random) {
    const int w = p.width;
    p.palette = Ramp(0x1C1410, 0x6A5A4C, 0xC8B8A4);
    const std::vector<int> coarse = TiledNoise(w, 4, random);
    const std::vector<int> middle = TiledNoise(w, std::max(4, w / 8), random);
    const std::vector<int> fine = TiledNoise(w, std::max(4, w / 2), random);
    for (size_t i = 0; i < p.texels.size(); ++i) {
        // The weights 4, 2 and 1 add up to 7, so the average stays in the noise's own range.
        int v = (coarse[i] * 4 + middle[i] * 2 + fine[i]) / 7;
        // Distances from 128 double: 100 becomes 72, while 200 becomes 272 and is clamped to 255
        // below.
        v = 128 + (v - 128) * 2;  // more contrast: craters and ridges
        if (fine[i] > 230) v -= 60;  // pits
        p.texels[i] = Clamp(v);
    }
}

// A new kind needs an entry here, a case in GenerateMaterial and a prefix in MaterialName, which
// calls anything but hull and panel "rock".
constexpr MaterialKind KINDS[] = {MaterialKind::Hull, MaterialKind::Panel, MaterialKind::Rock};

}  // namespace

std::string MaterialName(MaterialKind kind, int width) {
    const char *prefix = kind == MaterialKind::Hull ? "hull" : kind == MaterialKind::Panel ? "panel" : "rock";
    return std::string(prefix) + "_" + std::to_string(width) + ".bmp";
}

MaterialPicture GenerateMaterial(MaterialKind kind, int width) {
    MaterialPicture p;
    p.width = p.height = width;
    p.texels.assign(static_cast<size_t>(width) * width, 0);
    // Each kind and width used here has its own seed: hull at 64 starts from 62529, panel at 16
    // from 15764.
    Random random(static_cast<uint32_t>(width) * 977u + static_cast<uint32_t>(kind) * 131u + 1u);
    switch (kind) {
        case MaterialKind::Hull: Hull(p, random); break;
        case MaterialKind::Panel: Panel(p, random); break;
        case MaterialKind::Rock: Rock(p, random); break;
    }
    return p;
}

bool GenerateMaterials(const std::filesystem::path &staging) {
    for (MaterialKind kind : KINDS)
        for (int width = 16; width <= 256; width *= 2) {
            const std::vector<uint8_t> file = WriteMaterial(GenerateMaterial(kind, width));
            if (file.empty()) return false;
            if (!WriteStagedFile(staging, "materials/" + MaterialName(kind, width), std::string(file.begin(), file.end())))
                return false;
        }
    return true;
}

}  // namespace tools
