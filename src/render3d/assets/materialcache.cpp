#include "render3d/assets/materialcache.h"

#include "render3d/assets/materialfile.h"

namespace render3d {

namespace {

constexpr int GROWTH = 16;

std::string_view Prefix(std::string_view name) { return name.substr(0, MATERIAL_NAME_LENGTH); }

}  // namespace

void MaterialCache::Init() {
    slots_.clear();
    slots_.resize(GROWTH);
    emptyCount_ = GROWTH;
    SetColorMask(255, 255, 255);
}

int MaterialCache::Find(std::string_view name) const {
    for (size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i] && slots_[i]->name == Prefix(name)) return static_cast<int>(i);
    return -1;
}

int MaterialCache::Load(std::string_view name) {
    if (name.empty()) return -1;
    const int found = Find(name);
    if (found >= 0) return found;
    if (emptyCount_ == 0) {
        slots_.resize(slots_.size() + GROWTH);
        emptyCount_ += GROWTH;
    }
    size_t slot = 0;
    while (slots_[slot]) ++slot;
    if (ReadMaterialFile(name, slots_[slot]) != 0) return -1;
    --emptyCount_;
    ApplyColorMask(*slots_[slot]);
    return static_cast<int>(slot);
}

void MaterialCache::FreeAll() {
    for (auto &slot : slots_) {
        if (!slot) continue;
        slot.reset();
        ++emptyCount_;
    }
}

void MaterialCache::SetColorMask(int red, int green, int blue) {
    maskRed_ = static_cast<uint32_t>(red) & 0xFF;
    maskGreen_ = static_cast<uint32_t>(green) & 0xFF;
    maskBlue_ = static_cast<uint32_t>(blue) & 0xFF;
    mask565_ = static_cast<uint16_t>((maskRed_ & 0xF8) << 8 | (maskGreen_ & 0xFC) << 3 | maskBlue_ >> 3);
}

void MaterialCache::ApplyColorMask(PalettedTexture &texture) const {
    // Each byte of a spread entry takes the mask of the channel stored (mostly) in it.
    const uint32_t spreadMask = maskRed_ << 24 | 0xFF0000 | maskGreen_ << 8 | maskBlue_;
    for (uint16_t &c : texture.rgb565Palette) c &= mask565_;
    for (uint32_t &c : texture.spreadPalette) c &= spreadMask;
}

const PalettedTexture *MaterialCache::Get(int slot) const {
    if (slot < 0 || static_cast<size_t>(slot) >= slots_.size()) return nullptr;
    return slots_[static_cast<size_t>(slot)].get();
}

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
