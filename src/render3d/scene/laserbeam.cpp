/*
 * Draws a beam by projecting its two ends and widening the screen segment between them into a
 * four-cornered strip of two glow triangles. Render first rejects beams by the position's range
 * and view depth, then projects into the first two entries of the shared ProjectedVertices,
 * overwriting what they held. An end that lies too near is cut before the on-screen test, and only
 * then is the width worked out from each end's depth.
 */
#include "render3d/scene/laserbeam.h"

#include <cmath>
#include <cstdlib>

#include "render3d/scene/renderpipeline.h"
#include "render3d/raster/specialfill.h"
#include "render3d/scene/y3dcamera.h"

namespace render3d {

namespace {

constexpr Fixed BEAM_CUT_Z = 16384;     // 0.25: where a beam that reaches behind the camera is cut
constexpr Fixed BEAM_NEAR_Z = 512;
constexpr Fixed BEAM_CONE_DEPTH = 0x50000;  // beyond 5.0 the beam's position must be inside a cone
constexpr int32_t BEAM_SCREEN_LIMIT = 400;
constexpr int32_t BEAM_MIN_Z = 513;

// The depth test also guards x and y: ProjectVertex leaves them untouched at z 512 or nearer, so
// they could belong to an earlier vertex.
bool OnScreen(const ProjectedVertex &p) {
    return p.z >= BEAM_MIN_Z && std::abs(p.x) <= BEAM_SCREEN_LIMIT && std::abs(p.y) <= BEAM_SCREEN_LIMIT;
}

}  // namespace

int32_t LaserColourValue(uint32_t packedColour) {
    const int32_t blue = (packedColour >> 8) & 0xFF;
    const int32_t green = (packedColour >> 16) & 0xFF;
    const int32_t red = (packedColour >> 24) & 0xFF;
    // For example 0x10203000 has red 16, green 32 and blue 48, giving 48 + (64 << 5) + (16 << 11)
    // = 34864.
    return blue + ((green ? green * 2 : 1) << 5) + (red << 11);
}

LaserBeam::LaserBeam(const Vec3 &firstEnd, const Vec3 &secondEnd, uint32_t packedColour)
    : end0(firstEnd), end1(secondEnd), colour(LaserColourValue(packedColour)) {}

void LaserBeam::Init() {}

void LaserBeam::Render(Y3DScene *, Y3DCamera *camera) {
    if (!camera) return;
    const Vec64 offset = SubVec64(position, camera->position);
    // Beyond the model range the rotation below would overflow; nothing there is visible.
    if (!InRange64(offset, RENDER_RANGE)) return;
    Vec3 d = TruncateVec64(offset);
    MulMatrixNormal(d, camera->view);
    if (d.z < -BEAM_NEAR_Z) return;
    // At a depth of 8.0 the position may lie up to 4.0 to either side.
    if (d.z > BEAM_CONE_DEPTH && (std::abs(d.x) > d.z / 2 || std::abs(d.y) > d.z / 2)) return;

    const Mat3 &r = camera->view;
    ProjectedVertex &p0 = ProjectedVertices[0];
    ProjectedVertex &p1 = ProjectedVertices[1];
    Vec3 v0 = end0, v1 = end1;
    // ProjectVertex turns its vertex into view space in place: the copies protect end0 and end1,
    // and the cut below needs the view-space values.
    ProjectVertex(*camera, v0, p0, r, d);
    ProjectVertex(*camera, v1, p1, r, d);
    if (p1.z > BEAM_CUT_Z && p0.z < BEAM_NEAR_Z) {
        const Vec3 along = {v0.x - v1.x, v0.y - v1.y, v0.z - v1.z};
        // With p1.z 49152 and p0.z -16384 the fraction is 32768 / 65536, so end 0 moves to the
        // midpoint, at z 16384. The condition above keeps the divisor positive.
        const Vec3 part = VecDivScalar(VecScale(along, p1.z - BEAM_CUT_Z), p1.z - p0.z);
        v0 = {v1.x + part.x, v1.y + part.y, v1.z + part.z};
        ProjectPoint(*camera, v0, p0);
    }
    if (!OnScreen(p0) || !OnScreen(p1)) return;

    // The screen length in doubles: its square overflows 32 bits from about 180 pixels on.
    const double dx = p1.x - p0.x, dy = p1.y - p0.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    double ox = 0.0, oy = 0.0;
    if (length > 0.0) {
        // The segment's direction turned a quarter and stretched to length 1024; a zero length
        // keeps the offset at 0.
        ox = (p0.y - p1.y) * 1024.0 / length;
        oy = (p1.x - p0.x) * 1024.0 / length;
    }
    // OnScreen has ensured z of at least 513, so neither scale is 0. At z 65536 the scale is 128
    // and the strip reaches 8 pixels to each side.
    const double scale0 = p0.z / 512, scale1 = p1.z / 512;
    const int32_t ox0 = static_cast<int32_t>(ox / scale0), oy0 = static_cast<int32_t>(oy / scale0);
    const int32_t ox1 = static_cast<int32_t>(ox / scale1), oy1 = static_cast<int32_t>(oy / scale1);

    if (p0.x == p1.x && p0.y == p1.y && ox0 == ox1 && oy0 == oy1) {
        if (p0.x > 0 && p0.x < TARGET_WIDTH && p0.y >= 1 && p0.y < 480) {
            const int32_t at = p0.y * TARGET_WIDTH + p0.x;
            const uint32_t key = DepthKey(p0.z);
            // Passing this test also means the key fits the 16 bits it is stored in.
            if (key < ZBuffer[at]) {
                RenderTarget[at] = static_cast<uint16_t>(colour * 31);
                ZBuffer[at] = static_cast<uint16_t>(key);
            }
            return;
        }
    }
    // The fourth value runs from 0 on one long side to 255 on the other, placing the beam's middle
    // halfway; the triangles share the diagonal b to dd.
    const RasterVertex a{p0.x + ox0, p0.y + oy0, 0, 0, p0.z, 0};
    const RasterVertex b{p1.x + ox1, p1.y + oy1, 0, 0, p1.z, 0};
    const RasterVertex c{p1.x - ox1, p1.y - oy1, 0, 255, p1.z, 0};
    const RasterVertex dd{p0.x - ox0, p0.y - oy0, 0, 255, p0.z, 0};
    const uint16_t unit = static_cast<uint16_t>(colour);
    DrawGlowTriangle(a, b, dd, unit);
    DrawGlowTriangle(b, c, dd, unit);
}

}  // namespace render3d
