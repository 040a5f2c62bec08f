// The radar's per-frame work: one pass over the scene's objects, one sort, and the marker
// pixels written straight into the frame.

#include <algorithm>
#include <cstdlib>

#include "frontend/battle/hud/radarelement.h"
#include "game/scene.h"
#include "render3d/math/vec64.h"

namespace frontend {

namespace {

// The first pixel of each row of a marker, from its left edge.
constexpr int INSETS[RADAR_MAX_MARKER + 1][RADAR_MAX_MARKER] = {
    {}, {0}, {0, 0}, {1, 0, 1}, {1, 0, 0, 1}, {2, 1, 0, 1, 2},
};

// Working data for one object between the collecting pass and the marker pass; record carries the
// sort key and the object.
struct Candidate {
    RadarRecord record;
    render3d::Vec64 unit;
    int64_t length = 0;
    uint16_t colour = 0;
    bool behind = false;
};

// Halves the three fields of a 5-6-5 colour at once; the mask drops bits that slid into the
// neighbouring field. 0xFFFF becomes 0x7BEF.
constexpr uint16_t Halve(uint16_t c) { return static_cast<uint16_t>((c >> 1) & 0x7BEF); }
// Clears the low red and green bits before the shift, to the same effect as Halve.
constexpr uint16_t Dim(uint16_t c) { return static_cast<uint16_t>((c & 0xF7DF) >> 1); }

}  // namespace

// Puts the largest key first, so markers drawn in this order let nearer objects cover farther
// ones.
bool CompareRadarDepth(const RadarRecord &a, const RadarRecord &b) { return a.key > b.key; }

// rowPixels counts pixels, not bytes, and the clip's right and bottom edges are exclusive. Size 3
// at x 10 fills pixel 11, then 10 to 12, then 11.
void DrawRadarDiamond(uint16_t *target, int rowPixels, const engine::Rect &clip, int x, int y, uint16_t colour,
                      int size) {
    if (size < 1 || size > RADAR_MAX_MARKER || !target) return;
    for (int k = 0; k < size; ++k) {
        const int row = y + k;
        if (row < clip.top || row >= clip.bottom) continue;
        const int from = std::max(x + INSETS[size][k], clip.left);
        const int to = std::min(x + size - INSETS[size][k], clip.right);
        uint16_t *line = target + static_cast<intptr_t>(row) * rowPixels;
        for (int px = from; px < to; ++px) line[px] = colour;
    }
}

std::vector<RadarMarker> CollectRadarMarkers(const world::KXScene &scene, const world::KXObject *target,
                                             uint16_t clearColour, int cx, int cy, int rx, int ry, uint32_t frame) {
    std::vector<Candidate> candidates;
    for (world::KXObject *o = scene.FirstObject(); o; o = world::KXScene::NextObject(o)) {
        const render3d::Vec3 *position = nullptr;
        uint16_t colour = 0;
        o->GetRadarMarker(&position, &colour);
        // An object opts out by giving no position or the clear colour.
        if (!position || colour == clearColour) continue;
        Candidate c;
        c.unit = render3d::ExtendVec64(*position);
        // Normalizes c.unit in place and returns its former length, so the sign test on z must not
        // depend on scale.
        c.length = render3d::NormalizeVec64(c.unit);
        c.behind = c.unit.z < 0;
        c.colour = colour;
        c.record = {c.length + (c.behind ? RADAR_BEHIND_OFFSET : 0), o};
        candidates.push_back(c);
    }
    // The stable sort keeps scene order for equal keys, so such markers do not swap places between
    // frames.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate &a, const Candidate &b) { return CompareRadarDepth(a.record, b.record); });

    std::vector<RadarMarker> markers;
    markers.reserve(candidates.size());
    // Frames 0 to 7 are plain and 8 to 15 dimmed, which makes the target blink.
    const bool dimmed = ((frame / 8) & 1) != 0;
    for (const Candidate &c : candidates) {
        const int64_t far = (std::llabs(c.length) >> 10) / 1000;
        // A radius of 65536 at length 3072000 gives 2 + 5 - 3 = 4. Distant small objects fall
        // below 1 and are dropped.
        const int64_t size = std::min<int64_t>(RADAR_MAX_MARKER, (c.record.object->radius >> 15) + 5 - far);
        if (size < 1) continue;
        uint16_t colour = c.behind ? Halve(c.colour) : c.colour;
        if (c.record.object == target && dimmed) colour = Dim(colour);
        // Unit components have 16 fraction bits: x 32768 with rx 40 gives 20 pixels.
        const int dx = static_cast<int>((static_cast<int64_t>(rx) * c.unit.x) >> 16);
        const int dy = static_cast<int>((static_cast<int64_t>(ry) * c.unit.y) >> 16);
        markers.push_back({cx + dx, cy + dy, colour, static_cast<int>(size)});
    }
    return markers;
}

}  // namespace frontend
