#pragma once
// A straight laser beam between two points given as offsets from its position: drawn as
// two additive glow triangles whose brightness peaks along the beam's middle, or as one
// pixel when it is that small. The game's laser shots extend it.

#include <cstdint>

#include "render3d/scene/y3dobject.h"

namespace render3d {

class LaserBeam : public Y3DObject {
public:
    // packedColour: byte 3 red, byte 2 green, byte 1 blue; the colour value is the RGB565-like
    // unit blue + (2 green, or 1 when 0) << 5 + red << 11.
    LaserBeam(const Vec3 &firstEnd, const Vec3 &secondEnd, uint32_t packedColour);

    void Render(Y3DScene *scene, Y3DCamera *camera) override;
    void Init() override;

    Vec3 end0;  // offsets from position
    Vec3 end1;
    int32_t colour = 0;
};

// The colour value of a packed laser colour.
int32_t LaserColourValue(uint32_t packedColour);

}  // namespace render3d
