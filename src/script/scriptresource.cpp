#include "script/scriptresource.h"

#include <cstdlib>
#include <deque>
#include <vector>

namespace script {

namespace {

// A handle is (generation << INDEX_BITS) | (slot + 1); a slot's generation grows at every reuse,
// so a handle of a destroyed object does not name its successor. Freed slots are reused in
// first-in, first-out order, which keeps reuse of any one slot rare.
constexpr int INDEX_BITS = 18;
constexpr uint32_t INDEX_MASK = (1u << INDEX_BITS) - 1;
constexpr uint32_t GENERATION_MASK = (1u << (32 - INDEX_BITS)) - 1;

struct Slot {
    ScriptResource *object = nullptr;
    uint32_t generation = 0;
};

struct Registry {
    std::vector<Slot> slots;
    std::deque<uint32_t> freeSlots;
    int live = 0;
};

Registry &TheRegistry() {
    static Registry registry;
    return registry;
}

}  // namespace

ScriptResource::ScriptResource() {
    Registry &r = TheRegistry();
    uint32_t slot;
    if (!r.freeSlots.empty()) {
        slot = r.freeSlots.front();
        r.freeSlots.pop_front();
    } else {
        if (r.slots.size() >= INDEX_MASK) std::abort();  // a quarter million live objects
        slot = static_cast<uint32_t>(r.slots.size());
        r.slots.emplace_back();
    }
    Slot &s = r.slots[slot];
    s.generation = (s.generation + 1) & GENERATION_MASK;
    if (s.generation == 0) s.generation = 1;
    s.object = this;
    ++r.live;
    handle_ = (s.generation << INDEX_BITS) | (slot + 1);
}

ScriptResource::~ScriptResource() {
    Registry &r = TheRegistry();
    const uint32_t slot = (handle_ & INDEX_MASK) - 1;
    r.slots[slot].object = nullptr;
    r.freeSlots.push_back(slot);
    --r.live;
}

ScriptResource *ScriptResource::FromHandle(uint32_t handle) {
    const uint32_t index = handle & INDEX_MASK;
    if (index == 0) return nullptr;
    const Registry &r = TheRegistry();
    if (index > r.slots.size()) return nullptr;
    const Slot &s = r.slots[index - 1];
    return s.generation == (handle >> INDEX_BITS) ? s.object : nullptr;
}

int ScriptResource::LiveCount() { return TheRegistry().live; }

}  // namespace script
