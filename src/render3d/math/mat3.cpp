#include "render3d/math/mat3.h"

#include "render3d/math/mathtables.h"

namespace render3d {

namespace {

int32_t Mul30(int32_t a, int32_t b) { return static_cast<int32_t>((static_cast<int64_t>(a) * b) >> 30); }

}  // namespace

Mat3 MatIdentity() { return {{MAT_ONE, 0, 0, 0, MAT_ONE, 0, 0, 0, MAT_ONE}}; }

Mat3 MatRotX(Angle a) {
    const int32_t s = SinOf(a), c = CosOf(a);
    return {{MAT_ONE, 0, 0, 0, c, s, 0, -s, c}};
}

Mat3 MatRotY(Angle a) {
    const int32_t s = SinOf(a), c = CosOf(a);
    return {{c, 0, s, 0, MAT_ONE, 0, -s, 0, c}};
}

Mat3 MatRotZ(Angle a) {
    const int32_t s = SinOf(a), c = CosOf(a);
    return {{c, -s, 0, s, c, 0, 0, 0, MAT_ONE}};
}

Mat3 MatMul(const Mat3 &a, const Mat3 &b) {
    Mat3 dst;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            dst.m[3 * r + c] = Mul30(b.m[3 * r], a.m[c]) + Mul30(b.m[3 * r + 1], a.m[3 + c]) +
                               Mul30(b.m[3 * r + 2], a.m[6 + c]);
    return dst;
}

Mat3 MatTranspose(const Mat3 &src) {
    const int32_t *m = src.m;
    return {{m[0], m[3], m[6], m[1], m[4], m[7], m[2], m[5], m[8]}};
}

void MatTransposeInPlace(Mat3 &m) { m = MatTranspose(m); }

Vec3 MatColumn(const Mat3 &m, int c) { return {m.m[c] >> 14, m.m[c + 3] >> 14, m.m[c + 6] >> 14}; }

Vec3 MatRow(const Mat3 &m, int r) {
    return {m.m[3 * r] >> 14, m.m[3 * r + 1] >> 14, m.m[3 * r + 2] >> 14};
}

Mat3 MatrixFromRows(const Vec3 &r0, const Vec3 &r1, const Vec3 &r2) {
    return {{r0.x << 14, r0.y << 14, r0.z << 14, r1.x << 14, r1.y << 14, r1.z << 14, r2.x << 14,
             r2.y << 14, r2.z << 14}};
}

void MulMatrixVector(Vec3 &v, const Mat3 &m) {
    const int32_t *e = m.m;
    v = {Mul30(e[0], v.x) + Mul30(e[1], v.y) + Mul30(e[2], v.z),
         Mul30(e[3], v.x) + Mul30(e[4], v.y) + Mul30(e[5], v.z),
         Mul30(e[6], v.x) + Mul30(e[7], v.y) + Mul30(e[8], v.z)};
}

void MulTransposeMatrixVector(Vec3 &v, const Mat3 &m) {
    const int32_t *e = m.m;
    v = {Mul30(e[0], v.x) + Mul30(e[3], v.y) + Mul30(e[6], v.z),
         Mul30(e[1], v.x) + Mul30(e[4], v.y) + Mul30(e[7], v.z),
         Mul30(e[2], v.x) + Mul30(e[5], v.y) + Mul30(e[8], v.z)};
}

void MulMatrixNormal(Vec3 &v, const Mat3 &m) {
    const int32_t *e = m.m;
    const int32_t x = v.x >> 8, y = v.y >> 8, z = v.z >> 8;
    v = {(e[0] >> 22) * x + (e[1] >> 22) * y + (e[2] >> 22) * z,
         (e[3] >> 22) * x + (e[4] >> 22) * y + (e[5] >> 22) * z,
         (e[6] >> 22) * x + (e[7] >> 22) * y + (e[8] >> 22) * z};
}

}  // namespace render3d
