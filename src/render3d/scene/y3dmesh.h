#pragma once
// A loaded model: vertices and normals in object space, triangles that refer to them and to
// materials, the bounding box and radius, and the collision planes built for it on demand.

#include <cstdint>
#include <string>
#include <vector>

#include "render3d/math/fixedmath.h"
#include "render3d/math/vec3.h"

namespace render3d {

// Longest model name kept, and the part of it that lookups compare.
constexpr size_t MODEL_NAME_LENGTH = 23;
constexpr size_t MODEL_NAME_COMPARED = 20;
// Capacity of the renderer's per-model scratch buffers.
constexpr int MAX_MODEL_VERTICES = 1500;
constexpr int MAX_MODEL_NORMALS = 1500;
constexpr int MAX_MODEL_MATERIALS = 100;

// Face flags.
constexpr uint16_t FACE_SMOOTH = 1;     // three normals, else the first for all three vertices
constexpr uint16_t FACE_TEXTURED = 2;   // material and texture coordinates are used
constexpr uint16_t FACE_TWO_SIDED = 4;  // never culled as a back face

struct TexCoord {
    uint32_t u = 0, v = 0;  // whole texels of the face's material
};

struct Y3DFace {
    uint16_t vertex[3] = {};  // A, B, C: indices below the model's vertex count
    uint16_t normal[3] = {};  // the used ones are below the normal count (B and C only when smooth)
    int16_t material = -1;    // material cache slot; -1 when the material did not load
    uint16_t flags = 0;
    uint16_t color = 0;       // RGB565, from the model's material table
    TexCoord uv[3];
};

// The plane record of one face for the collision tests, with A, B, C the face's vertices.
struct CollisionPlane {
    Vec3 e0;         // C - A
    Vec3 e1;         // B - A
    Vec3 normal;     // -(e0 x e1) / |e0 x e1|
    Fixed e0e0 = 0;  // dot products, each product >> 16
    Fixed e0e1 = 0;
    Fixed e1e1 = 0;
    Fixed d = 0;     // (e0.e1)^2 - (e0.e0)(e1.e1), products >> 16; 0 for a degenerate face
};

struct Y3DMesh {
    std::string name;  // at most MODEL_NAME_LENGTH characters
    std::vector<Vec3> vertices;
    std::vector<Vec3> normals;  // unit vectors
    std::vector<Y3DFace> faces;
    std::vector<CollisionPlane> collisionPlanes;  // empty until built, then one per face
    Fixed radius = 0;  // half the diagonal of the bounding box
    Vec3 boxMin;
    Vec3 boxMax;

    int VertexCount() const { return static_cast<int>(vertices.size()); }
    int NormalCount() const { return static_cast<int>(normals.size()); }
    int FaceCount() const { return static_cast<int>(faces.size()); }
};

}  // namespace render3d
