/*
 * Builds and combines rotation matrices and converts them to and from Fixed vectors. The rotation
 * builders read the sine table, so InitMathTables must have run. Results are formed whole before
 * they are stored, so an output may overwrite an input, as MatTransposeInPlace and
 * MulTransposeMatrixVector rely on.
 */
#include "render3d/math/mat3.h"

#include "render3d/math/mathtables.h"

namespace render3d {

Mat3 MatIdentity() { return {{MAT_ONE, 0, 0, 0, MAT_ONE, 0, 0, 0, MAT_ONE}}; }

// At a = 1024 (s = 1.0, c = 0) MulMatrixVector turns +y into -z, whereas MatRotZ turns +x into +y.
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
            dst.m[3 * r + c] = MatProduct(b.m[3 * r], a.m[c]) + MatProduct(b.m[3 * r + 1], a.m[3 + c]) +
                               MatProduct(b.m[3 * r + 2], a.m[6 + c]);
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

// Components must lie in [-2.0, 2.0), the range of 2.30: 2.0 << 14 would already reach 2^31.
Mat3 MatrixFromRows(const Vec3 &r0, const Vec3 &r1, const Vec3 &r2) {
    return {{r0.x << 14, r0.y << 14, r0.z << 14, r1.x << 14, r1.y << 14, r1.z << 14, r2.x << 14,
             r2.y << 14, r2.z << 14}};
}

void MulTransposeMatrixVector(Vec3 &v, const Mat3 &m) {
    const int32_t *e = m.m;
    v = {MatProduct(e[0], v.x) + MatProduct(e[3], v.y) + MatProduct(e[6], v.z),
         MatProduct(e[1], v.x) + MatProduct(e[4], v.y) + MatProduct(e[7], v.z),
         MatProduct(e[2], v.x) + MatProduct(e[5], v.y) + MatProduct(e[8], v.z)};
}

}  // namespace render3d
