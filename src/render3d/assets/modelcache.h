#pragma once
// The model cache: turns a model name into a slot number, reading the model file once and
// keeping the model until the whole cache is freed. Game objects keep slot numbers.

#include <memory>
#include <string_view>
#include <vector>

#include "render3d/assets/materialcache.h"
#include "render3d/assets/slotlist.h"
#include "render3d/scene/y3dmesh.h"

namespace render3d {

class ModelCache {
public:
    // Starts with no slots; textured faces load their materials into 'materials'.
    explicit ModelCache(MaterialCache &materials);

    // The slot of the named model, reading its file into the first empty slot (the table grows
    // by 16 when full) when no slot has it; -1 when the file fails (tried again next time).
    int Load(std::string_view name);
    // The first slot whose name equals the given one in its first 20 characters, or -1.
    int Find(std::string_view name) const;
    // Frees every model with its collision planes and empties its slot; the table stays.
    void FreeAll();

    // The model in a slot, or null for an empty or unknown slot. Owned by the cache; the
    // collision code adds planes to it.
    Y3DMesh *Get(int slot) const;
    int Capacity() const { return static_cast<int>(slots_.Size()); }
    int EmptyCount() const { return slots_.EmptyCount(); }

private:
    MaterialCache &materials_;
    SlotList<Y3DMesh> slots_;
};

// The program's one model cache, over the program's material cache.
ModelCache &Models();

// The game's calls on that cache.
int LoadModel(std::string_view name);
int FindModel(std::string_view name);
void FreeAllModels();
// The model of a slot, or null when the slot holds none.
Y3DMesh *GetModel(int slot);

}  // namespace render3d
