/*
 * Maps model names to slot numbers and reads a model file when no slot holds its name. Reading a
 * model also loads its materials into the material cache, which this cache refers to but does not
 * own, so freeing the models leaves those materials loaded.
 */
#include "render3d/assets/modelcache.h"

#include "render3d/assets/modelfile.h"

namespace render3d {

namespace {

std::string_view Compared(std::string_view name) { return name.substr(0, MODEL_NAME_COMPARED); }

}  // namespace

ModelCache::ModelCache(MaterialCache &materials) : materials_(materials) {}

int ModelCache::Find(std::string_view name) const {
    for (int i = 0; i < static_cast<int>(slots_.Size()); ++i)
        if (const Y3DMesh *mesh = slots_.Get(i); mesh && Compared(mesh->name) == Compared(name)) return i;
    return -1;
}

int ModelCache::Load(std::string_view name) {
    const int found = Find(name);
    if (found >= 0) return found;
    return slots_.Fill([this, name](std::unique_ptr<Y3DMesh> &s) { return ReadModelFile(name, s, materials_); });
}

void ModelCache::FreeAll() { slots_.FreeAll(); }

Y3DMesh *ModelCache::Get(int slot) const { return slots_.Get(slot); }

ModelCache &Models() {
    // Calling Materials() here completes the material cache first, so it is destroyed after this
    // cache, which holds a reference to it.
    static ModelCache cache(Materials());
    return cache;
}

int LoadModel(std::string_view name) { return Models().Load(name); }
int FindModel(std::string_view name) { return Models().Find(name); }
void FreeAllModels() { Models().FreeAll(); }
Y3DMesh *GetModel(int slot) { return Models().Get(slot); }

}  // namespace render3d
