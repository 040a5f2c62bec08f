#include "render3d/raster/rasterizer.h"

#include "engine/core/memory.h"
#include "render3d/assets/materialcache.h"
#include "render3d/assets/modelcache.h"

namespace render3d {

int32_t DitherTexturesFlag = 0;
int32_t DitherRowParity = 0;

void InitRasterizer() {
    if (ReciprocalTable == nullptr)
        ReciprocalTable = static_cast<int32_t *>(
            engine::Allocate(RECIPROCAL_TABLE_SIZE * static_cast<int>(sizeof(int32_t))));
    if (ZBuffer == nullptr)
        ZBuffer = static_cast<uint16_t *>(
            engine::Allocate(TARGET_PIXELS * static_cast<int>(sizeof(uint16_t))));
    BuildReciprocalTable();
    // Cached models hold material slot numbers: they go with the materials, else a model
    // found again would draw with whatever the fresh cache puts in its old slots.
    FreeAllModels();
    InitMaterialCache();
}

void ShutdownRasterizer() {
    engine::Free(ZBuffer);
    ZBuffer = nullptr;
    engine::Free(ReciprocalTable);
    ReciprocalTable = nullptr;
    FreeAllModels();
    FreeAllMaterials();
}

}  // namespace render3d
