#pragma once
// Writer of Y3D model files in the chunk order the reader needs: "HEAD", "COOR", "NORM",
// "TMAP", then "Y3PF" last (faces read the material table).

#include <cstdint>
#include <string>
#include <vector>

#include "render3d/math/vec3.h"

namespace tools {

struct Y3DMaterialEntry {
    uint32_t color = 0xFF808080;  // 0xAARRGGBB; the face colour of untextured drawing
    std::string name;             // a file under "materials\", at most 20 characters
};

struct Y3DFaceEntry {
    uint8_t flags = 0;       // render3d::FACE_SMOOTH, FACE_TEXTURED, FACE_TWO_SIDED
    uint16_t material = 0;   // index into the material entries
    uint16_t vertex[3] = {};
    uint16_t normal[3] = {}; // B and C written only for smooth faces
    uint16_t uv[3][2] = {};  // texture coordinates in 256ths of the material's width
};

struct Y3DModelData {
    // Object space in model units, exactly as the reader gives them back (stored times 10).
    std::vector<render3d::Vec3> vertices;
    std::vector<render3d::Vec3> normals;  // unit vectors
    std::vector<Y3DMaterialEntry> materials;
    std::vector<Y3DFaceEntry> faces;
};

// The file's bytes; empty when the model breaks a rule of the reader (more than 1500 vertices
// or normals, more than 100 materials, a name longer than 20 characters, an index out of
// range, a coordinate whose tenfold does not fit 32 bits).
std::vector<uint8_t> WriteY3D(const Y3DModelData &model);

}  // namespace tools
