// The ripple's inner loop. Everything that depends on the distance value alone (the fade
// and the displacement) comes from small per-call tables, and the zoomed column offsets
// from one table per call, so a pixel costs two map reads, two table reads and a sample.

#include <algorithm>
#include <vector>

#include "engine/image/image.h"
#include "frontend/menu/ripplelayer.h"

namespace frontend {

namespace {

// Renders one interlaced frame of the ripple into a 16-bit 5-6-5 surface. Draw first brings the
// maps up to the layer's size, then has UpdateTables cover every distance value up to
// maxDistance_, which is why the pixel loop can index the tables unchecked. For each pixel the
// distance value selects a fade and a displacement, the direction map turns the displacement into
// x and y, and the zoomed, displaced position is sampled from the picture and dimmed in 32nds.
inline uint16_t Dim(uint16_t p, int f) {
    const int r = ((p >> 11) * f) >> 5, g = (((p >> 5) & 0x3F) * f) >> 5, b = ((p & 0x1F) * f) >> 5;
    return static_cast<uint16_t>(r << 11 | g << 5 | b);
}

}  // namespace

void RippleLayer::UpdateTables(int s) {
    const size_t entries = static_cast<size_t>(maxDistance_) + 1;
    // Entries depend on dv and s alone, so new maps with the same largest distance can keep the
    // tables.
    if (s == tablePhase_ && fadeTable_.size() == entries) return;
    fadeTable_.resize(entries);
    shiftTable_.resize(entries);
    for (int dv = 0; dv <= maxDistance_; ++dv) {
        // The lit disc grows by 8 distance values a phase. At s = 64, dv 300 gives 64 - 37 - 1 =
        // 26, and from dv 504 on the result is black.
        const int f = s - dv / 8 - 1;
        fadeTable_[static_cast<size_t>(dv)] = f <= 0 ? 0 : std::min(f, 32);
        shiftTable_[static_cast<size_t>(dv)] = amplitude_[static_cast<size_t>(AmplitudeIndex(dv, s))];
    }
    tablePhase_ = s;
}

void RippleLayer::Draw(const engine::SurfaceDesc &target) {
    const engine::Image *picture = picture_;
    if (!picture || picture->IsRle() || picture->width != PICTURE_SIZE || picture->height != PICTURE_SIZE ||
        picture->pixels.size() < static_cast<size_t>(PICTURE_SIZE) * PICTURE_SIZE)
        return;
    UpdateMaps();
    const int w = mapWidth_, h = mapHeight_;
    // The clip in layer coordinates.
    const int left = std::max(target.clip.left - X(), 0), right = std::min(target.clip.right - X(), w);
    int top = std::max(target.clip.top - Y(), 0);
    const int bottom = std::min(target.clip.bottom - Y(), h);
    if (left >= right || top >= bottom) return;
    if ((top & 1) != oddFrame_) ++top;

    // Phases below 0 draw as 0, all black, and those above 128 as 128, where zoom is 512 and the
    // picture is at its own scale.
    const int s = std::clamp(phase_, 0, 128);
    const int zoom = (s + 128) * 2;
    const bool halfColumns = phase_ < 64;

    UpdateTables(s);
    // Pairs start on even columns whatever the clip, so a partial redraw samples the same columns
    // as a full one. With left = 5 the loop starts at 4 and writes only column 5 of that pair.
    const int firstColumn = halfColumns ? left & ~1 : left;
    columns_.resize(static_cast<size_t>(right - firstColumn));
    int *columns = columns_.data();
    for (int x = firstColumn; x < right; ++x) columns[x - firstColumn] = 256 + (x - w / 2) * zoom / 512;

    const uint16_t *source = picture->pixels.data();
    const int *fadeOf = fadeTable_.data(), *shiftOf = shiftTable_.data();
    for (int y = top; y < bottom; y += 2) {
        const int rowBase = 256 + (y - h / 2) * zoom / 512;
        const uint16_t *distance = distanceMap_.data() + static_cast<size_t>(y) * w;
        const uint16_t *direction = directionMap_.data() + static_cast<size_t>(y) * w;
        uint16_t *out = target.PixelAt(X(), Y() + y);
        const int step = halfColumns ? 2 : 1;
        for (int x = firstColumn; x < right; x += step) {
            const int dv = distance[x];
            const int f = fadeOf[dv];
            uint16_t p = 0;
            if (f > 0) {
                const int a = shiftOf[dv];
                const uint16_t dir = direction[x];
                const int dx = static_cast<int8_t>(dir & 0xFF), dy = static_cast<int8_t>(dir >> 8);
                // The mask wraps positions outside the picture, negative ones too: -64 becomes
                // 448.
                const int sx = (columns[x - firstColumn] + dx * a / 128) & (PICTURE_SIZE - 1);
                const int sy = (rowBase + dy * a / 128) & (PICTURE_SIZE - 1);
                p = source[sy * PICTURE_SIZE + sx];
                if (f < 32) p = Dim(p, f);
            }
            if (x >= left) out[x] = p;
            if (halfColumns && x + 1 < right) out[x + 1] = p;
        }
    }
}

}  // namespace frontend
