/*
 * Maps material names to slot numbers and reads a bitmap through ReadMaterialFile when no slot
 * holds the name asked for. A load looks the name up, fills an empty slot when nothing matches,
 * then ANDs the current colour mask into the new palettes. The free functions at the end forward
 * to one shared instance.
 */
#include "render3d/assets/materialcache.h"

#include "render3d/assets/materialfile.h"

namespace render3d {

namespace {

std::string_view Prefix(std::string_view name) { return name.substr(0, MATERIAL_NAME_LENGTH); }

}  // namespace

void MaterialCache::Init() {
    slots_.Reset();
    SetColorMask(255, 255, 255);
}

int MaterialCache::Find(std::string_view name) const {
    for (int i = 0; i < static_cast<int>(slots_.Size()); ++i)
        if (const PalettedTexture *texture = slots_.Get(i); texture && texture->name == Prefix(name)) return i;
    return -1;
}

int MaterialCache::Load(std::string_view name) {
    if (name.empty()) return -1;
    const int found = Find(name);
    if (found >= 0) return found;
    const int slot = slots_.Fill([name](std::unique_ptr<PalettedTexture> &s) { return ReadMaterialFile(name, s); });
    // A texture found above is returned before this step, so its palettes keep the mask that was
    // in force when it was read.
    if (slot >= 0) ApplyColorMask(*slots_.Get(slot));
    return slot;
}

void MaterialCache::FreeAll() { slots_.FreeAll(); }

void MaterialCache::SetColorMask(int red, int green, int blue) {
    maskRed_ = static_cast<uint32_t>(red) & 0xFF;
    maskGreen_ = static_cast<uint32_t>(green) & 0xFF;
    maskBlue_ = static_cast<uint32_t>(blue) & 0xFF;
    // Keeps the top 5, 6 and 5 bits of the three masks: (128, 255, 0) gives 0x8000 | 0x07E0 | 0 =
    // 0x87E0, which leaves red its top bit, green whole and blue gone.
    mask565_ = static_cast<uint16_t>((maskRed_ & 0xF8) << 8 | (maskGreen_ & 0xFC) << 3 | maskBlue_ >> 3);
}

void MaterialCache::ApplyColorMask(PalettedTexture &texture) const {
    // Each byte of a spread entry takes the mask of the channel stored (mostly) in it.
    const uint32_t spreadMask = maskRed_ << 24 | 0xFF0000 | maskGreen_ << 8 | maskBlue_;
    for (uint16_t &c : texture.rgb565Palette) c &= mask565_;
    for (uint32_t &c : texture.spreadPalette) c &= spreadMask;
}

const PalettedTexture *MaterialCache::Get(int slot) const { return slots_.Get(slot); }

MaterialCache &Materials() {
    static MaterialCache cache;
    return cache;
}

void InitMaterialCache() { Materials().Init(); }
int LoadMaterial(std::string_view name) { return Materials().Load(name); }
int FindMaterial(std::string_view name) { return Materials().Find(name); }
void FreeAllMaterials() { Materials().FreeAll(); }
void SetMaterialColorMask(int red, int green, int blue) { Materials().SetColorMask(red, green, blue); }
const PalettedTexture *GetMaterial(int slot) { return Materials().Get(slot); }

}  // namespace render3d
