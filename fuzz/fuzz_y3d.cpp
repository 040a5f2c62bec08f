// Feeds arbitrary bytes to the Y3D model reader; a model it accepts must keep every face's
// indices inside its arrays and every textured face on a loaded material.
#include <cstddef>
#include <cstdint>

#include "platform/programfolder.h"
#include "render3d/math/mathtables.h"
#include "render3d/assets/modelfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool ready = [] {
        render3d::InitMathTables();
        // Material names in the input find nothing: the reader's fallback paths are exercised.
        platform::SetProgramFolder("/nonexistent-morvane-fuzz");
        return true;
    }();
    (void)ready;
    render3d::MaterialCache materials;
    materials.Init();
    const auto mesh = render3d::ParseModel({data, size}, "fuzz", materials);
    if (!mesh) return 0;
    if (mesh->VertexCount() > render3d::MAX_MODEL_VERTICES || mesh->NormalCount() > render3d::MAX_MODEL_NORMALS)
        __builtin_trap();
    for (const render3d::Y3DFace &face : mesh->faces) {
        for (uint16_t v : face.vertex)
            if (v >= mesh->vertices.size()) __builtin_trap();
        if (face.normal[0] >= mesh->normals.size()) __builtin_trap();
        if ((face.flags & render3d::FACE_TEXTURED) && !materials.Get(face.material)) __builtin_trap();
    }
    return 0;
}
