#pragma once
// Model-render tests: a fresh rasterizer, a camera over the whole 480 x 640 target looking
// along +z, models written as Y3D files into a throw-away program folder and loaded through
// the program's model cache, and a recorder that stands in for the face fillers.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/image/colorconvert.h"
#include "support/filefixture.h"
#include "render3d/assets/materialcache.h"
#include "render3d/math/mathtables.h"
#include "render3d/assets/modelcache.h"
#include "support/rasterizer_fixture.h"
#include "support/render3d_fixtures.h"
#include "render3d/scene/renderpipeline.h"
#include "render3d/scene/y3dcamera.h"

namespace render3d_test {

// One unit of model space as the Y3D file stores it.
constexpr int32_t STORED_UNIT = 10 * 65536;
// At this view depth one model unit is one pixel (z >> 9 = 65536).
constexpr int32_t UNIT_PIXEL_DEPTH = 512 * 65536;

// A face the fillers were asked to draw.
struct DrawnFace {
    char filler;  // 'f' flat, 'g' gouraud, 't' textured, 'l' lit textured
    render3d::RasterVertex v[3];
    int colourOrMaterial;
};

inline std::vector<DrawnFace> &Drawn() {
    static std::vector<DrawnFace> drawn;
    return drawn;
}

inline render3d::FaceFillers RecordingFillers() {
    using render3d::RasterVertex;
    return {
        [](const RasterVertex &a, const RasterVertex &b, const RasterVertex &c, uint16_t colour) {
            Drawn().push_back({'f', {a, b, c}, colour});
        },
        [](const RasterVertex &a, const RasterVertex &b, const RasterVertex &c, uint16_t colour) {
            Drawn().push_back({'g', {a, b, c}, colour});
        },
        [](const RasterVertex &a, const RasterVertex &b, const RasterVertex &c, int32_t material, int32_t) {
            Drawn().push_back({'t', {a, b, c}, material});
        },
        [](const RasterVertex &a, const RasterVertex &b, const RasterVertex &c, int32_t material, int32_t) {
            Drawn().push_back({'l', {a, b, c}, material});
        },
    };
}

// A model's file in whole model units.
struct TestModel {
    std::vector<std::array<int32_t, 3>> vertices;
    std::vector<std::array<int32_t, 3>> normals{{0, 0, -65536}};
    std::vector<render3d_fixtures::Y3DBytes::Face> faces;
    uint32_t colour = 0xFFFFFFFF;
};

class ModelRenderTest : public RasterizerTest {
protected:
    void SetUp() override {
        RasterizerTest::SetUp();
        render3d::InitMathTables();
        render3d::InitMaterialCache();
        render3d::FreeAllModels();
        engine::SetColorBrightness(128);
        engine::SetColorContrast(128);
        Drawn().clear();
    }
    void TearDown() override {
        render3d::ModelFillers = render3d::DefaultFaceFillers();
        render3d::FreeAllModels();
        render3d::FreeAllMaterials();
        RasterizerTest::TearDown();
    }

    void Record() { render3d::ModelFillers = RecordingFillers(); }

    // Writes "models\<name>" and loads it; the slot.
    int AddModel(const std::string &name, const TestModel &model) {
        render3d_fixtures::Y3DBytes b;
        std::vector<std::array<int32_t, 3>> stored;
        for (const auto &v : model.vertices) stored.push_back({v[0] * STORED_UNIT, v[1] * STORED_UNIT, v[2] * STORED_UNIT});
        b.Head().Coor(stored).Norm(model.normals).Tmap({{model.colour, ""}}).Y3pf(model.faces);
        folder.Write("models/" + name, std::string(b.bytes.begin(), b.bytes.end()));
        const int slot = render3d::LoadModel(name);
        EXPECT_GE(slot, 0) << name;
        return slot;
    }

    // A triangle with corners (x, y) in model units at z 0, front facing when c > 0.
    int AddTriangle(const std::string &name, std::array<int32_t, 2> p0, std::array<int32_t, 2> p1,
                    std::array<int32_t, 2> p2, uint8_t flags = 0, uint32_t colour = 0xFFFFFFFF) {
        TestModel m;
        m.vertices = {{p0[0], p0[1], 0}, {p1[0], p1[1], 0}, {p2[0], p2[1], 0}};
        render3d_fixtures::Y3DBytes::Face f;
        f.flags = flags;
        m.faces = {f};
        m.colour = colour;
        return AddModel(name, m);
    }

    testing_files::ProgramFolderScope folder;
    render3d::Y3DCamera camera{0, 640, 0, 480, 1365, 682, 256};
};

}  // namespace render3d_test
