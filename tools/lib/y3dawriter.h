#pragma once
// Writer of "Y3DA" animated model sets: the objects' model names and depths, then per frame
// each object's rotation, position and in-scene flag and the camera's rotation and position.

#include <cstdint>
#include <string>
#include <vector>

#include "render3d/math/mat3.h"
#include "render3d/math/vec3.h"

namespace tools {

struct Y3DAObjectData {
    std::string models[3];  // names without ".y3d", at most 8 characters each
    int32_t depths[3] = {};
};

struct Y3DAPose {
    render3d::Mat3 rotation = render3d::MatIdentity();  // 2.30, row-major
    render3d::Vec3 position;                            // 16.16
};

struct Y3DAFrameData {
    std::vector<Y3DAPose> objects;  // one per object
    std::vector<uint8_t> inScene;   // one per object: 1 in the scene, 0 not
    Y3DAPose camera;
};

struct Y3DAData {
    std::vector<Y3DAObjectData> objects;
    std::vector<Y3DAFrameData> frames;
};

// The file's bytes; empty when a name is longer than 8 characters or a frame does not hold
// one pose and one flag per object.
std::vector<uint8_t> WriteY3DA(const Y3DAData &set);

}  // namespace tools
