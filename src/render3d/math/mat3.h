#pragma once
// Rotation matrices in 2.30 fixed point (1.0 = 0x40000000), row-major: the element of row r,
// column c is m[3r + c]. Every product of two elements is shifted right by 30 on its own before
// the products are summed, as the handheld's 32-bit multiplies required.

#include <cstdint>

#include "render3d/math/fixedmath.h"
#include "render3d/math/vec3.h"

namespace render3d {

constexpr int32_t MAT_ONE = 0x40000000;

struct Mat3 {
    int32_t m[9] = {};
    bool operator==(const Mat3 &) const = default;
};

Mat3 MatIdentity();
// [1, 0, 0; 0, c, s; 0, -s, c] with s, c the table sine and cosine of a.
Mat3 MatRotX(Angle a);
// [c, 0, s; 0, 1, 0; -s, 0, c]
Mat3 MatRotY(Angle a);
// [c, -s, 0; s, c, 0; 0, 0, 1]
Mat3 MatRotZ(Angle a);
// B x A: applied to a vector, A acts first and B second.
Mat3 MatMul(const Mat3 &a, const Mat3 &b);
Mat3 MatTranspose(const Mat3 &src);
void MatTransposeInPlace(Mat3 &m);
// Column c (0..2) as a Fixed vector (elements >> 14).
Vec3 MatColumn(const Mat3 &m, int c);
// Row r (0..2) as a Fixed vector (elements >> 14).
Vec3 MatRow(const Mat3 &m, int r);
// The matrix whose rows are the three Fixed vectors (components << 14).
Mat3 MatrixFromRows(const Vec3 &r0, const Vec3 &r1, const Vec3 &r2);
// One product of two elements, or of an element and a component: (a x b) >> 30 in 64 bits.
inline int32_t MatProduct(int32_t a, int32_t b) { return static_cast<int32_t>((static_cast<int64_t>(a) * b) >> 30); }

// v = M v. Inline: the model pipeline transforms every vertex with it.
inline void MulMatrixVector(Vec3 &v, const Mat3 &m) {
    const int32_t *e = m.m;
    const int32_t x = v.x, y = v.y, z = v.z;
    v.x = MatProduct(e[0], x) + MatProduct(e[1], y) + MatProduct(e[2], z);
    v.y = MatProduct(e[3], x) + MatProduct(e[4], y) + MatProduct(e[5], z);
    v.z = MatProduct(e[6], x) + MatProduct(e[7], y) + MatProduct(e[8], z);
}
// v = M^T v: world to object space for an orientation matrix.
void MulTransposeMatrixVector(Vec3 &v, const Mat3 &m);
// v = M v at reduced precision for lighting: (m >> 22) x (v >> 8) in 32 bits. Inline: the
// pipeline lights every normal of a model with it.
inline void MulMatrixNormal(Vec3 &v, const Mat3 &m) {
    const int32_t *e = m.m;
    const int32_t x = v.x >> 8, y = v.y >> 8, z = v.z >> 8;
    v.x = (e[0] >> 22) * x + (e[1] >> 22) * y + (e[2] >> 22) * z;
    v.y = (e[3] >> 22) * x + (e[4] >> 22) * y + (e[5] >> 22) * z;
    v.z = (e[6] >> 22) * x + (e[7] >> 22) * y + (e[8] >> 22) * z;
}

}  // namespace render3d
