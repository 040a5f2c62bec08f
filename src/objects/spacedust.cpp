/*
 * Draws dust specks around the camera and seeds the points of a second star field. The dust points
 * stay fixed after construction; Render wraps them around the camera's position, so a small set
 * fills space without end. Each speck is then rotated into view, projected and drawn as a
 * depth-tested 2 by 2 block.
 */
#include "objects/spacedust.h"

#include <algorithm>

#include "engine/core/random.h"
#include "render3d/math/mat3.h"
#include "render3d/raster/rendertarget.h"
#include "render3d/raster/zbuffer.h"
#include "render3d/scene/y3dcamera.h"

namespace world {

using render3d::Fixed;
using render3d::Vec3;

namespace {

constexpr int32_t DUST_SPAN = 524288;  // 8.0: the side of the dust cube
constexpr int32_t DUST_HALF = 262144;  // 4.0
constexpr int32_t NEAREST_DEPTH = 513;
constexpr uint16_t GREY_STEP = 2113;  // one step of all three RGB565 channels

// The remainder keeps the sign of v, so negatives are lifted into 0 to 524287: -1 becomes 524287.
int32_t WrapSpan(int64_t v) {
    const int64_t m = v % DUST_SPAN;
    return static_cast<int32_t>(m < 0 ? m + DUST_SPAN : m);
}

// Picks the nearest repeat of a point; one correction is enough for differences within one span. A
// point at 10000 with the camera at 520000 gives -510000, which becomes 14288.
int32_t WrapAround(int32_t v) {
    if (v > DUST_HALF) return v - DUST_SPAN;
    if (v < -DUST_HALF) return v + DUST_SPAN;
    return v;
}

}  // namespace

SpaceDust::SpaceDust() : points(POINT_COUNT) {
    for (Vec3 &p : points) {
        p.z = engine::Rand() * 16;
        p.y = engine::Rand() * 16;
        p.x = engine::Rand() * 16;
    }
}

void SpaceDust::Render(KXScene *, render3d::Y3DCamera *cam) {
    if (!cam || !render3d::RenderTarget || !render3d::ZBuffer) return;
    // The pattern moves against the camera at twice its speed.
    const int32_t cx = WrapSpan(static_cast<int64_t>(static_cast<int32_t>(cam->position.x)) * 2);
    // Dropping the high bits in the cast is harmless, because 2^32 is a whole multiple of the
    // span.
    const int32_t cy = WrapSpan(static_cast<int64_t>(static_cast<int32_t>(cam->position.y)) * 2);
    const int32_t cz = WrapSpan(static_cast<int64_t>(static_cast<int32_t>(cam->position.z)) * 2);
    const int32_t right = std::min<int32_t>(cam->right, render3d::TARGET_WIDTH);
    const int32_t bottom = std::min<int32_t>(cam->bottom, render3d::TARGET_HEIGHT);
    for (const Vec3 &p : points) {
        Vec3 d = {WrapAround(p.x - cx), WrapAround(p.y - cy), WrapAround(p.z - cz)};
        render3d::MulMatrixVector(d, cam->view);
        // Besides dropping points behind the camera, this keeps scale at 1 or more, so the
        // divisions below never meet zero.
        if (d.z < NEAREST_DEPTH) continue;
        const Fixed scale = d.z >> 9;
        const int32_t x = d.x / scale + cam->centreX;
        const int32_t y = d.y / scale + cam->centreY;
        if (x <= 0 || x >= right || y <= 0 || y >= bottom) continue;
        // Nearer is brighter: a depth of 262144 shifts to 16 and gives 15 of 31.
        const int32_t b = 31 - std::min(d.z >> 14, 31);
        const uint16_t colour = static_cast<uint16_t>(b * GREY_STEP);
        const uint32_t depth = render3d::DepthKey(d.z);
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx) {
                const int32_t px = x + dx, py = y + dy;
                // The block may cross the right or bottom edge even though its corner passed the
                // test above.
                if (px >= right || py >= bottom) continue;
                const int32_t at = py * render3d::TARGET_WIDTH + px;
                if (render3d::ZBuffer[at] <= depth) continue;
                render3d::ZBuffer[at] = static_cast<uint16_t>(depth);
                render3d::RenderTarget[at] = colour;
            }
    }
}

HyperspaceStars::HyperspaceStars() : points(POINT_COUNT) {
    for (Vec3 &p : points) {
        p.z = engine::Rand() << 8;
        p.y = (engine::Rand() - 16384) << 8;
        p.x = (engine::Rand() - 16384) << 8;
    }
}

}  // namespace world
