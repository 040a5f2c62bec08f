#include "render3d/assets/modelcache.h"

#include "render3d/assets/modelfile.h"

namespace render3d {

namespace {

constexpr int GROWTH = 16;

std::string_view Compared(std::string_view name) { return name.substr(0, MODEL_NAME_COMPARED); }

}  // namespace

ModelCache::ModelCache(MaterialCache &materials) : materials_(materials) {}

int ModelCache::Find(std::string_view name) const {
    for (size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i] && Compared(slots_[i]->name) == Compared(name)) return static_cast<int>(i);
    return -1;
}

int ModelCache::Load(std::string_view name) {
    const int found = Find(name);
    if (found >= 0) return found;
    if (emptyCount_ == 0) {
        slots_.resize(slots_.size() + GROWTH);
        emptyCount_ += GROWTH;
    }
    size_t slot = 0;
    while (slots_[slot]) ++slot;
    if (ReadModelFile(name, slots_[slot], materials_) != 0) return -1;
    --emptyCount_;
    return static_cast<int>(slot);
}

void ModelCache::FreeAll() {
    for (auto &slot : slots_) {
        if (!slot) continue;
        slot.reset();
        ++emptyCount_;
    }
}

Y3DMesh *ModelCache::Get(int slot) const {
    if (slot < 0 || static_cast<size_t>(slot) >= slots_.size()) return nullptr;
    return slots_[static_cast<size_t>(slot)].get();
}

ModelCache &Models() {
    static ModelCache cache(Materials());
    return cache;
}

int LoadModel(std::string_view name) { return Models().Load(name); }
int FindModel(std::string_view name) { return Models().Find(name); }
void FreeAllModels() { Models().FreeAll(); }
Y3DMesh *GetModel(int slot) { return Models().Get(slot); }

}  // namespace render3d
