// The model pipeline's per-object stages, then the face loop that hands the visible faces to
// the fillers. Both render modes share the stages and differ in the near limits, the clip
// plane and the look of the far dot.

#include "render3d/scene/renderpipeline.h"

#include <cstdlib>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/image/colorconvert.h"
#include "engine/core/random.h"
#include "render3d/assets/modelcache.h"
#include "render3d/raster/triangle.h"
#include "render3d/scene/y3dmodelobject.h"
#include "render3d/scene/y3dscene.h"

namespace render3d {

namespace {

constexpr int32_t NEAR_Z = 512;        // mode 0: faces need every vertex beyond this
constexpr int32_t NEAR_Z_MODE1 = 1024; // mode 1: faces need every vertex at or beyond this
constexpr uint16_t FAR_DOT_WHITE = 0xFFFF;
constexpr uint16_t GREY_UNIT = 0x0841;

// The view transform and range test shared by both modes; false when out of range.
bool ViewTransform(Y3DModelObject &object, const Y3DCamera &camera, Mat3 &r, Vec3 &t) {
    const Vec64 d = SubVec64(object.position, camera.position);
    if (!InRange64(d, RENDER_RANGE)) {
        object.inRange = 0;
        return false;
    }
    object.inRange = 1;
    r = MatMul(object.orientation, camera.view);
    t = TruncateVec64(d);
    MulMatrixVector(t, camera.view);
    object.viewCentre = t;
    return true;
}

// The level of detail for a view depth, or -1 for the far dot.
int ChooseLevel(const Y3DModelObject &object, Fixed z) {
    for (int level = 0; level < LOD_LEVELS; ++level)
        if (z <= object.lodDepth[level]) return level;
    return -1;
}

void PlotIfNearer(int32_t x, int32_t y, uint32_t key, uint16_t colour) {
    if (x < ClipRect.x0 || x >= ClipRect.x1 || y < ClipRect.y0 || y >= ClipRect.y1) return;
    const int32_t at = y * TARGET_WIDTH + x;
    if (ZBuffer[at] <= key) return;
    RenderTarget[at] = colour;
    ZBuffer[at] = static_cast<uint16_t>(key);
}

// The model origin as one pixel; mode 1 draws a random grey, 2 by 2 within twice the far depth.
void DrawFarDot(const Y3DModelObject &object, const Y3DCamera &camera, const Mat3 &r, const Vec3 &t, bool mode1) {
    Vec3 origin;
    ProjectedVertex &p = ProjectedVertices[0];
    ProjectVertex(camera, origin, p, r, t);
    // x and y are only projected beyond z 512; nearer, they would be an old vertex's.
    if (p.z <= NEAR_Z) return;
    const uint32_t key = DepthKey(p.z);
    if (!mode1) {
        PlotIfNearer(p.x, p.y, key, FAR_DOT_WHITE);
        return;
    }
    const uint16_t grey = static_cast<uint16_t>(((engine::Rand() & 15) + 16) * GREY_UNIT);
    PlotIfNearer(p.x, p.y, key, grey);
    if (static_cast<int64_t>(p.z) < 2 * static_cast<int64_t>(object.lodDepth[LOD_LEVELS - 1])) {
        PlotIfNearer(p.x + 1, p.y, key, grey);
        PlotIfNearer(p.x, p.y + 1, key, grey);
        PlotIfNearer(p.x + 1, p.y + 1, key, grey);
    }
}

// x / q and y / q truncated toward zero, q >= 1. Both in one packed double division: each
// quotient is correctly rounded, and for 32-bit operands the rounding error is far below
// the distance 1 / q of any non-integer quotient from the next integer, so truncating it
// gives the integer quotient exactly.
inline std::pair<int32_t, int32_t> DivideBoth(int32_t x, int32_t y, int32_t q) {
#if defined(__SSE2__)
    const __m128d quotients = _mm_div_pd(_mm_cvtepi32_pd(_mm_setr_epi32(x, y, 0, 0)), _mm_set1_pd(q));
    const __m128i whole = _mm_cvttpd_epi32(quotients);
    return {_mm_cvtsi128_si32(whole), _mm_cvtsi128_si32(_mm_srli_si128(whole, 4))};
#else
    return {x / q, y / q};
#endif
}

// ProjectVertex itself, inline in the per-vertex loop.
[[gnu::always_inline]] inline void ProjectInto(const Y3DCamera &camera, Vec3 &vertex, ProjectedVertex &out,
                                               const Mat3 &r, const Vec3 &t) {
    MulMatrixVector(vertex, r);
    vertex.x += t.x;
    vertex.y += t.y;
    vertex.z += t.z;
    out.z = vertex.z;
    if (vertex.z <= NEAR_Z) return;
    const int32_t q = vertex.z >> 9;
    const auto [x, y] = DivideBoth(vertex.x, vertex.y, q);
    out.x = static_cast<uint32_t>(x + GUARD_BAND) > 2u * GUARD_BAND ? PROJECTED_OFF_SCREEN : x + camera.centreX;
    out.y = static_cast<uint32_t>(y + GUARD_BAND) > 2u * GUARD_BAND ? PROJECTED_OFF_SCREEN : y + camera.centreY;
}

// The light word of each normal. Only the view-space z of a normal makes its light, so only
// the third row of MulMatrixNormal is formed.
void LightNormals(const Y3DMesh &mesh, const Mat3 &r) {
    const int brightness = engine::ColorBrightness();
    const int32_t *e = r.m;
    const int32_t ex = e[6] >> 22, ey = e[7] >> 22, ez = e[8] >> 22;
    const Vec3 *normals = mesh.normals.data();
    for (int i = 0; i < mesh.NormalCount(); ++i) {
        const Vec3 &n = normals[i];
        const Vec3 viewNormal{0, 0, ex * (n.x >> 8) + ey * (n.y >> 8) + ez * (n.z >> 8)};
        VertexLights[i] = NormalLight(viewNormal, brightness);
    }
}

bool Visible(const ProjectedVertex &p, int32_t nearLimit) {
    return p.z >= nearLimit && p.x != PROJECTED_OFF_SCREEN && p.y != PROJECTED_OFF_SCREEN;
}

// Per projected vertex of the model being drawn: 1 when it passes the near test and lies
// inside the guard band, so that each face tests three bytes; and its x and y as the low and
// high 16 bits of one word. Differences of visible vertices' coordinates lie within twice
// the guard band, so their 16-bit differences are exact.
uint8_t VertexVisible[SCRATCH_VERTICES];
uint32_t VertexXY[SCRATCH_VERTICES];

// True when every vertex is visible.
bool ProjectVertices(const Y3DMesh &mesh, const Y3DCamera &camera, const Mat3 &r, const Vec3 &t,
                     int32_t nearLimit) {
    uint8_t all = 1;
    for (int i = 0; i < mesh.VertexCount(); ++i) {
        Vec3 v = mesh.vertices[i];
        ProjectedVertex &p = ProjectedVertices[i];
        ProjectInto(camera, v, p, r, t);
        const uint8_t visible = Visible(p, nearLimit) ? 1 : 0;
        VertexVisible[i] = visible;
        all &= visible;
        VertexXY[i] = (static_cast<uint32_t>(p.x) & 0xFFFF) | static_cast<uint32_t>(p.y) << 16;
    }
    return all != 0;
}

// The indices of the faces that reach the fillers, made anew for each model.
std::vector<uint32_t> &FaceList() {
    static std::vector<uint32_t> list;
    return list;
}

#if defined(__SSE2__)
// Bit j set when face first + j is a front face of at least CULL_MIN_AREA, for four faces:
// the doubled areas (p2.y - p1.y)(p0.x - p1.x) - (p2.x - p1.x)(p0.y - p1.y) as one multiply
// and add of 16-bit coordinate differences per face.
inline uint32_t FrontFaces(const Y3DFace *first) {
    auto corner = [first](int k) {
        return _mm_setr_epi32(static_cast<int32_t>(VertexXY[first[0].vertex[k]]), static_cast<int32_t>(VertexXY[first[1].vertex[k]]),
                              static_cast<int32_t>(VertexXY[first[2].vertex[k]]), static_cast<int32_t>(VertexXY[first[3].vertex[k]]));
    };
    const __m128i p1 = corner(1);
    const __m128i d01 = _mm_sub_epi16(corner(0), p1);  // x, y of p0 - p1
    const __m128i d21 = _mm_sub_epi16(corner(2), p1);  // x, y of p2 - p1
    const __m128i swapped = _mm_shufflehi_epi16(_mm_shufflelo_epi16(d21, _MM_SHUFFLE(2, 3, 0, 1)), _MM_SHUFFLE(2, 3, 0, 1));
    const __m128i high = _mm_set1_epi32(static_cast<int32_t>(0xFFFF0000u));
    const __m128i factors = _mm_sub_epi16(_mm_xor_si128(swapped, high), high);  // p2.y - p1.y, p1.x - p2.x
    const __m128i area = _mm_madd_epi16(d01, factors);
    return static_cast<uint32_t>(
        _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(area, _mm_set1_epi32(CULL_MIN_AREA - 1)))));
}
#endif

// Lists face i when its vertices are visible (or all are) and it faces the camera.
template <bool ALL_VISIBLE>
[[gnu::always_inline]] inline void ListFace(const Y3DFace &face, uint32_t i, uint32_t front, uint32_t *listed,
                                            size_t &count) {
    const uint32_t visible =
        ALL_VISIBLE ? 1u : VertexVisible[face.vertex[0]] & VertexVisible[face.vertex[1]] & VertexVisible[face.vertex[2]];
    const uint32_t facing = static_cast<uint32_t>((face.flags & FACE_TWO_SIDED) != 0) | front;
    listed[count] = i;
    count += visible & facing;
}

// The faces of the mesh that reach the fillers, in order: every face is tested without a
// branch, four at a time. Most faces of a model fail, and which ones is no pattern a branch
// could learn.
template <bool ALL_VISIBLE>
size_t ListFaces(const Y3DMesh &mesh, uint32_t *listed) {
    const Y3DFace *const faces = mesh.faces.data();
    const size_t faceCount = mesh.faces.size();
    size_t count = 0;
    size_t i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= faceCount; i += 4) {
        const uint32_t front = FrontFaces(faces + i);
        for (uint32_t j = 0; j < 4; ++j)
            ListFace<ALL_VISIBLE>(faces[i + j], static_cast<uint32_t>(i + j), (front >> j) & 1, listed, count);
    }
#endif
    for (; i < faceCount; ++i) {
        const Y3DFace &face = faces[i];
        const ProjectedVertex &p0 = ProjectedVertices[face.vertex[0]];
        const ProjectedVertex &p1 = ProjectedVertices[face.vertex[1]];
        const ProjectedVertex &p2 = ProjectedVertices[face.vertex[2]];
        const int32_t area = (p2.y - p1.y) * (p0.x - p1.x) - (p2.x - p1.x) * (p0.y - p1.y);
        ListFace<ALL_VISIBLE>(face, static_cast<uint32_t>(i), area >= CULL_MIN_AREA ? 1u : 0u, listed, count);
    }
    return count;
}

// The faces of the mesh whose vertices ProjectVertices just projected: the listed ones drawn.
void DrawFaces(const Y3DMesh &mesh, bool lit, bool allVisible) {
    std::vector<uint32_t> &list = FaceList();
    if (list.size() < mesh.faces.size()) list.resize(mesh.faces.size());
    uint32_t *const listed = list.data();
    const size_t count = allVisible ? ListFaces<true>(mesh, listed) : ListFaces<false>(mesh, listed);
    const Y3DFace *const faces = mesh.faces.data();

    const FaceFillers fill = ModelFillers;
    const int32_t dither = DitherTexturesFlag;
    for (size_t k = 0; k < count; ++k) {
        const Y3DFace &face = faces[listed[k]];
        const ProjectedVertex &p0 = ProjectedVertices[face.vertex[0]];
        const ProjectedVertex &p1 = ProjectedVertices[face.vertex[1]];
        const ProjectedVertex &p2 = ProjectedVertices[face.vertex[2]];
        RasterVertex a{p0.x, p0.y, 0, 0, p0.z, 0};
        RasterVertex b{p1.x, p1.y, 0, 0, p1.z, 0};
        RasterVertex c{p2.x, p2.y, 0, 0, p2.z, 0};
        const bool textured = (face.flags & FACE_TEXTURED) != 0;
        if (textured) {
            a.u = face.uv[0].u, a.v = face.uv[0].v;
            b.u = face.uv[1].u, b.v = face.uv[1].v;
            c.u = face.uv[2].u, c.v = face.uv[2].v;
        }
        if (lit) {
            a.light = VertexLights[face.normal[0]];
            const bool smooth = (face.flags & FACE_SMOOTH) != 0;
            b.light = smooth ? VertexLights[face.normal[1]] : a.light;
            c.light = smooth ? VertexLights[face.normal[2]] : a.light;
            if (textured)
                fill.litTextured(a, b, c, face.material, dither);
            else
                fill.gouraud(a, b, c, face.color);
        } else if (textured) {
            fill.textured(a, b, c, face.material, dither);
        } else {
            fill.flat(a, b, c, face.color);
        }
    }
}

bool FitsScratch(const Y3DMesh &mesh) {
    return mesh.VertexCount() <= SCRATCH_VERTICES && mesh.NormalCount() <= SCRATCH_VERTICES;
}

void DrawModel(Y3DModelObject &object, const Y3DScene *scene, const Y3DCamera &camera, bool mode1) {
    Mat3 r;
    Vec3 t;
    if (!ViewTransform(object, camera, r, t)) return;
    const Y3DMesh *nearModel = GetModel(object.modelSlot[0]);
    if (!nearModel) return;
    if (!FrustumTest(t, nearModel->radius, mode1 ? -NEAR_Z : -nearModel->radius)) return;
    const int level = ChooseLevel(object, t.z);
    if (level < 0) {
        DrawFarDot(object, camera, r, t, mode1);
        return;
    }
    // A level without a model draws nothing.
    const Y3DMesh *mesh = GetModel(object.modelSlot[level]);
    if (!mesh || !FitsScratch(*mesh)) return;
    if (mode1) {
        const Vec3 &n = camera.clipNormal;
        const int64_t side = static_cast<int64_t>(n.x >> 8) * (t.x >> 8) + static_cast<int64_t>(n.y >> 8) * (t.y >> 8) +
                             static_cast<int64_t>(n.z >> 8) * (t.z >> 8) - camera.clipDistance;
        if (side < -(mesh->radius / 2)) return;
    }
    const bool lit = scene && scene->lighting != 0;
    const bool allVisible = ProjectVertices(*mesh, camera, r, t, mode1 ? NEAR_Z_MODE1 : NEAR_Z + 1);
    if (lit) LightNormals(*mesh, r);
    DrawFaces(*mesh, lit, allVisible);
}

}  // namespace

FaceFillers DefaultFaceFillers() {
    using SlotFiller = void (*)(const RasterVertex &, const RasterVertex &, const RasterVertex &, int32_t, int32_t);
    return {DrawFlatTriangle, DrawGouraudTriangle, static_cast<SlotFiller>(DrawTexturedTriangle),
            static_cast<SlotFiller>(DrawLitTexturedTriangle)};
}

FaceFillers ModelFillers = DefaultFaceFillers();

int FrustumTest(const Vec3 &centre, Fixed radius, Fixed minimumZ) {
    if (centre.z < minimumZ) return 0;
    const int64_t depthTerm = (static_cast<int64_t>(centre.z) * 17328) >> 16;
    const int64_t sideX = ((static_cast<int64_t>(std::llabs(centre.x)) * 36967) >> 16) - depthTerm;
    const int64_t sideY = ((static_cast<int64_t>(std::llabs(centre.y)) * 36967) >> 16) - depthTerm;
    if (sideX > radius || sideY > radius) return 0;
    return 1;
}

void ProjectVertex(const Y3DCamera &camera, Vec3 &vertex, ProjectedVertex &out, const Mat3 &r, const Vec3 &t) {
    ProjectInto(camera, vertex, out, r, t);
}

uint32_t NormalLight(const Vec3 &viewNormal, int brightness) {
    const int32_t a = viewNormal.z < 0 ? -viewNormal.z : viewNormal.z;
    const int32_t k = a < FIXED_ONE ? a >> 8 : 255;
    uint32_t intensity = static_cast<uint32_t>(brightness + k - 72);
    if (intensity > 255) intensity = 255;
    return intensity << 24 | intensity << 16 | intensity << 8;
}

void RenderModel(Y3DModelObject &object, const Y3DScene *scene, const Y3DCamera &camera) {
    DrawModel(object, scene, camera, false);
}

void RenderModelMode1(Y3DModelObject &object, const Y3DScene *scene, const Y3DCamera &camera) {
    DrawModel(object, scene, camera, true);
}

}  // namespace render3d
