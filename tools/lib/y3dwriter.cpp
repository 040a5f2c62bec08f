/*
 * Builds a model file in memory as a row of chunks, each a four-letter tag, a payload size and the
 * payload. WriteY3D first passes the model through Valid, on which its multiplications and the
 * readability of its indices depend. BeginChunk and EndChunk work as a pair around each payload,
 * because the size is known only once the payload is written.
 */
#include "lib/y3dwriter.h"

#include <algorithm>
#include <cmath>

#include "render3d/scene/y3dmesh.h"

namespace tools {

namespace {

using Bytes = std::vector<uint8_t>;

void Put8(Bytes &b, uint32_t v) { b.push_back(static_cast<uint8_t>(v)); }
void Put16(Bytes &b, uint32_t v) {
    Put8(b, v & 0xFF);
    Put8(b, v >> 8);
}
void Put32(Bytes &b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// Starts a chunk; EndChunk fills in the payload size after the tag.
size_t BeginChunk(Bytes &b, const char *tag) {
    for (int i = 0; i < 4; ++i) Put8(b, static_cast<uint8_t>(tag[i]));
    // Room for the size. The returned offset is that of the first payload byte, and stays good
    // when the vector reallocates.
    Put32(b, 0);
    return b.size();
}
// Takes everything from start to the end of the buffer as payload, so it must run before the next
// chunk begins. Tag and size field are not counted.
void EndChunk(Bytes &b, size_t start) {
    const uint32_t size = static_cast<uint32_t>(b.size() - start);
    for (int i = 0; i < 4; ++i) b[start - 4 + i] = static_cast<uint8_t>(size >> (8 * i));
}

// Coordinates are stored times 10, so they must stay within 214748364 either way or the signed
// product would overflow.
bool FitsTenfold(render3d::Fixed c) { return c >= INT32_MIN / 10 && c <= INT32_MAX / 10; }

// Checks everything before any output, so WriteY3D has no failure halfway.
bool Valid(const Y3DModelData &m) {
    if (m.vertices.size() > render3d::MAX_MODEL_VERTICES || m.normals.size() > render3d::MAX_MODEL_NORMALS ||
        m.materials.size() > render3d::MAX_MODEL_MATERIALS)
        return false;
    for (const render3d::Vec3 &v : m.vertices)
        if (!FitsTenfold(v.x) || !FitsTenfold(v.y) || !FitsTenfold(v.z)) return false;
    for (const Y3DMaterialEntry &e : m.materials)
        if (e.name.size() > 20) return false;
    for (const Y3DFaceEntry &f : m.faces) {
        // A model with faces needs at least one material, since even index 0 fails on an empty
        // table.
        if (f.material >= m.materials.size()) return false;
        for (uint16_t v : f.vertex)
            if (v >= m.vertices.size()) return false;
        // A flat face stores just its first normal, so the other two may hold anything.
        const int used = (f.flags & render3d::FACE_SMOOTH) ? 3 : 1;
        for (int k = 0; k < used; ++k)
            if (f.normal[k] >= m.normals.size()) return false;
    }
    return true;
}

}  // namespace

std::vector<uint8_t> WriteY3D(const Y3DModelData &m) {
    if (!Valid(m)) return {};
    Bytes b{'Y', '3', 'D', 'M'};

    size_t chunk = BeginChunk(b, "HEAD");
    Put32(b, 7);
    EndChunk(b, chunk);

    chunk = BeginChunk(b, "COOR");
    Put32(b, static_cast<uint32_t>(m.vertices.size()));
    // The stored radius (nothing reads it): half the box diagonal in file units.
    double low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
    for (size_t i = 0; i < m.vertices.size(); ++i) {
        const double c[3] = {double(m.vertices[i].x), double(m.vertices[i].y), double(m.vertices[i].z)};
        for (int k = 0; k < 3; ++k) {
            // The first vertex sets both corners; otherwise the box would always include the
            // origin. With no vertices it stays at zero size.
            if (i == 0 || c[k] < low[k]) low[k] = c[k];
            if (i == 0 || c[k] > high[k]) high[k] = c[k];
        }
    }
    const double diagonal = std::sqrt((high[0] - low[0]) * (high[0] - low[0]) + (high[1] - low[1]) * (high[1] - low[1]) +
                                      (high[2] - low[2]) * (high[2] - low[2]));
    // Half the diagonal times the file's factor of 10 is a factor of 5: a box of 3 x 4 x 0 has
    // diagonal 5 and stores 25. The cap keeps a huge box within the range of a signed 32-bit
    // value.
    Put32(b, static_cast<uint32_t>(std::min(diagonal * 5.0, 2147483647.0)));
    for (const render3d::Vec3 &v : m.vertices) {
        Put32(b, static_cast<uint32_t>(v.x * 10));
        Put32(b, static_cast<uint32_t>(v.y * 10));
        Put32(b, static_cast<uint32_t>(v.z * 10));
    }
    EndChunk(b, chunk);

    chunk = BeginChunk(b, "NORM");
    Put32(b, static_cast<uint32_t>(m.normals.size()));
    for (const render3d::Vec3 &n : m.normals) {
        Put32(b, static_cast<uint32_t>(n.x));
        Put32(b, static_cast<uint32_t>(n.y));
        Put32(b, static_cast<uint32_t>(n.z));
    }
    EndChunk(b, chunk);

    chunk = BeginChunk(b, "TMAP");
    Put32(b, static_cast<uint32_t>(m.materials.size()));
    for (const Y3DMaterialEntry &e : m.materials) {
        Put32(b, e.color);
        // Always 20 bytes; a name of full length has no terminating zero.
        for (size_t i = 0; i < 20; ++i) Put8(b, i < e.name.size() ? static_cast<uint8_t>(e.name[i]) : 0);
    }
    EndChunk(b, chunk);

    chunk = BeginChunk(b, "Y3PF");
    Put32(b, static_cast<uint32_t>(m.faces.size()));
    // Records vary in length, so the flags come first to tell what follows: 11 bytes for a flat
    // untextured face, 4 more when smooth and 12 more when textured.
    for (const Y3DFaceEntry &f : m.faces) {
        Put8(b, f.flags);
        Put16(b, f.material);
        for (uint16_t v : f.vertex) Put16(b, v);
        Put16(b, f.normal[0]);
        if (f.flags & render3d::FACE_SMOOTH) {
            Put16(b, f.normal[1]);
            Put16(b, f.normal[2]);
        }
        if (f.flags & render3d::FACE_TEXTURED)
            for (const auto &uv : f.uv) {
                Put16(b, uv[0]);
                Put16(b, uv[1]);
            }
    }
    EndChunk(b, chunk);
    return b;
}

}  // namespace tools
