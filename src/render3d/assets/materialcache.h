#pragma once
// The material cache: each material file is read once and keeps its slot number, the
// material's identity in face records, until the whole cache is freed.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "render3d/assets/slotlist.h"
#include "render3d/raster/palettedtexture.h"

namespace render3d {

class MaterialCache {
public:
    // 16 empty slots and a white colour mask (every palette unchanged).
    void Init();
    // The slot of the named material, reading its file into the first empty slot (the table
    // grows by 16 when full) when no slot has it; -1 when the name is empty or the file fails.
    int Load(std::string_view name);
    // The first slot whose name equals the given one in its first 20 characters, or -1.
    int Find(std::string_view name) const;
    // Frees every texture and empties its slot; the table keeps its size.
    void FreeAll();
    // Masks applied to textures loaded from now on (0..255 each; white leaves them unchanged).
    void SetColorMask(int red, int green, int blue);

    // The texture in a slot, or null for an empty or unknown slot. Owned by the cache.
    const PalettedTexture *Get(int slot) const;
    int Capacity() const { return static_cast<int>(slots_.Size()); }
    int EmptyCount() const { return slots_.EmptyCount(); }

private:
    void ApplyColorMask(PalettedTexture &texture) const;

    SlotList<PalettedTexture> slots_;
    uint32_t maskRed_ = 255, maskGreen_ = 255, maskBlue_ = 255;
    uint16_t mask565_ = 0xFFFF;
};

// The program's one material cache.
MaterialCache &Materials();

// The game's calls on that cache.
void InitMaterialCache();
int LoadMaterial(std::string_view name);
int FindMaterial(std::string_view name);
void FreeAllMaterials();
void SetMaterialColorMask(int red, int green, int blue);
// The texture of a material slot, or null when the slot holds none.
const PalettedTexture *GetMaterial(int slot);

}  // namespace render3d
