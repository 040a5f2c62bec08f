/*
 * Computes the backdrop's pictures pixel by pixel from sines, powers and distances, with no random
 * numbers, so the same code gives the same images. Each picture starts from Blank, gets its opaque
 * colours through Argb and is staged by Write. GenerateBackdropImages drives the lot, taking the
 * sprite paths from BackdropSpriteNames by position, and ends with the tunnel tables, which
 * render3d computes.
 */
#include "lib/backdropgenerator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "lib/datasetgenerators.h"
#include "render3d/backdrop/tunnel.h"

namespace tools {

namespace {

constexpr double PI = 3.14159265358979323846;

// The clamp matters for bright spots: a nebula's factor can approach 1.6, and 210 * 1.6 = 336
// would spill into the next channel.
uint32_t Argb(double r, double g, double b) {
    auto c = [](double v) { return static_cast<uint32_t>(std::clamp(v, 0.0, 255.0)); };
    return 0xFF000000u | c(r) << 16 | c(g) << 8 | c(b);
}

BmpPicture Blank(int w, int h, uint32_t fill) {
    BmpPicture p;
    p.width = w;
    p.height = h;
    p.bitsPerPixel = 24;
    p.pixels.assign(static_cast<size_t>(w) * h, fill);
    return p;
}

// A smooth pseudo-random field from a few sine waves; the same variant gives the same field.
double Cloud(double x, double y, int variant) {
    // The variant only shifts the phases: 0 gives s = 0.3, 1 gives s = 2.0.
    const double s = variant * 1.7 + 0.3;
    // The four wave weights add up to 0.5, so the field stays within 0 to 1.
    return 0.5 + 0.18 * std::sin(x * 0.11 + s) * std::cos(y * 0.09 - s) + 0.14 * std::sin((x + y) * 0.23 + 2 * s) +
           0.10 * std::cos((x - 2 * y) * 0.31 + 3 * s) + 0.08 * std::sin(x * 0.57 - y * 0.41 + s);
}

bool Write(const std::filesystem::path &staging, const std::string &name, const BmpPicture &picture) {
    const std::vector<uint8_t> bytes = WriteBmp(picture);
    // WriteBmp returns no bytes for a picture it rejects; that counts as a failure here instead of
    // staging an empty file.
    return !bytes.empty() && WriteStagedFile(staging, name, std::string(bytes.begin(), bytes.end()));
}

// The tunnel's tables as the game computes them, so that it reads them instead.
bool WriteTunnelArrays(const std::filesystem::path &staging) {
    render3d::TunnelArrays tables;
    render3d::BuildTunnelArrays(tables);
    const std::vector<uint8_t> bytes = render3d::TunnelArraysFileBytes(tables);
    return WriteStagedFile(staging, "gfx\\efx\\tunnelarrays.dat", std::string(bytes.begin(), bytes.end()));
}

}  // namespace

BmpPicture GenerateTunnelTexture() {
    BmpPicture p = Blank(64, 64, 0);
    for (int v = 0; v < 64; ++v) {
        for (int u = 0; u < 64; ++u) {
            const double ring = 0.5 + 0.5 * std::cos(u * 2 * PI / 16);          // four rings per repeat
            const double streak = 0.5 + 0.5 * std::cos(v * 2 * PI / 8 + u * 0.2); // eight twisted streaks
            // Squaring the ring narrows its bright part. The glow runs from 0 to 1, so colours run
            // from (40, 60, 120) to (160, 210, 255).
            const double glow = ring * ring * 0.7 + streak * 0.3;
            p.pixels[static_cast<size_t>(v) * 64 + u] = Argb(40 + 120 * glow * streak, 60 + 150 * glow, 120 + 135 * glow);
        }
    }
    return p;
}

BmpPicture GenerateTunnelFlare() {
    BmpPicture p = Blank(96, 96, 0xFF000000);
    for (int y = 0; y < 96; ++y) {
        for (int x = 0; x < 96; ++x) {
            const double dx = x - 47.5, dy = y - 47.5;
            const double r = std::sqrt(dx * dx + dy * dy) / 48.0;
            if (r >= 1.0) continue;
            const double core = std::pow(1.0 - r, 3.0);
            // The doubled angle makes the cosine's magnitude 1 along both axes and 0 on the
            // diagonals; the 24th power thins that to four spikes.
            const double spikes = std::pow(std::abs(std::cos(std::atan2(dy, dx) * 2)), 24.0) * (1.0 - r);
            const double k = std::min(1.0, core + spikes * 0.6);
            p.pixels[static_cast<size_t>(y) * 96 + x] = Argb(200 * k, 220 * k, 255 * k);
        }
    }
    return p;
}

BmpPicture GenerateNebula(int variant) {
    const int n = 128;
    BmpPicture p = Blank(n, n, 0xFF000000);
    const double tint[2][3] = {{170, 70, 210}, {50, 170, 160}};
    // Only the lowest bit picks the tint, while Cloud takes the whole number: variant 2 would be
    // violet again but shaped differently.
    const double *t = tint[variant & 1];
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const double dx = (x - n / 2 + 0.5) / (n / 2), dy = (y - n / 2 + 0.5) / (n / 2);
            // Falls to 0 at the circle that touches the picture's edges, so the square outline
            // never shows.
            const double fall = std::max(0.0, 1.0 - std::sqrt(dx * dx + dy * dy));
            const double k = std::pow(std::max(0.0, Cloud(x, y, variant)), 2.0) * fall * fall * 1.6;
            p.pixels[static_cast<size_t>(y) * n + x] = Argb(t[0] * k, t[1] * k, t[2] * k);
        }
    }
    return p;
}

BmpPicture GeneratePlanet() {
    const int n = 96;
    BmpPicture p = Blank(n, n, 0xFF000000);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const double dx = (x - 47.5) / 46.0, dy = (y - 47.5) / 46.0;
            const double rr = dx * dx + dy * dy;
            if (rr >= 1.0) continue;
            const double dz = std::sqrt(1.0 - rr);
            // Lit from the upper left.
            const double light = std::max(0.08, (-0.5 * dx - 0.6 * dy + 0.62 * dz));
            const double band = 0.75 + 0.25 * std::sin(dy * 14.0 + std::sin(dx * 5.0));
            p.pixels[static_cast<size_t>(y) * n + x] = Argb(210 * light * band, 140 * light * band, 90 * light);
        }
    }
    return p;
}

const std::vector<std::string> &BackdropSpriteNames() {
    // The order is fixed: GenerateBackdropImages writes the two nebulae and the planet by index.
    static const std::vector<std::string> names = {"gfx\\background\\nebula1.bmp", "gfx\\background\\nebula2.bmp",
                                                   "gfx\\background\\planet.bmp"};
    return names;
}

bool GenerateBackdropImages(const std::filesystem::path &staging) {
    // Stops at the first failure; files staged before it stay.
    return Write(staging, "gfx\\background\\tunneltex.bmp", GenerateTunnelTexture()) &&
           Write(staging, "gfx\\background\\tunnelflare.bmp", GenerateTunnelFlare()) &&
           Write(staging, BackdropSpriteNames()[0], GenerateNebula(0)) &&
           Write(staging, BackdropSpriteNames()[1], GenerateNebula(1)) &&
           Write(staging, BackdropSpriteNames()[2], GeneratePlanet()) && WriteTunnelArrays(staging);
}

}  // namespace tools
