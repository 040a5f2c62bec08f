#pragma once
// The slots of the material and model caches: loaded assets stay at their slot (the index the
// game keeps) until everything is freed; the list grows by GROWTH slots when none is empty.

#include <memory>
#include <vector>

namespace render3d {

template <typename T>
class SlotList {
public:
    static constexpr int GROWTH = 16;

    // GROWTH empty slots.
    void Reset() {
        slots_.clear();
        slots_.resize(GROWTH);
        emptyCount_ = GROWTH;
    }
    // Fills the first empty slot (after growing when none is) with read(slot), which gives 0
    // on success and leaves the slot empty otherwise; the slot's index, or -1.
    template <typename Read>
    int Fill(Read read) {
        if (emptyCount_ == 0) {
            slots_.resize(slots_.size() + GROWTH);
            emptyCount_ += GROWTH;
        }
        size_t slot = 0;
        while (slots_[slot]) ++slot;
        if (read(slots_[slot]) != 0) return -1;
        --emptyCount_;
        return static_cast<int>(slot);
    }
    // Frees every asset; the slots stay.
    void FreeAll() {
        for (auto &slot : slots_) {
            if (!slot) continue;
            slot.reset();
            ++emptyCount_;
        }
    }
    // The asset at slot, or null (also for a slot out of range).
    T *Get(int slot) const {
        if (slot < 0 || static_cast<size_t>(slot) >= slots_.size()) return nullptr;
        return slots_[static_cast<size_t>(slot)].get();
    }

    size_t Size() const { return slots_.size(); }
    int EmptyCount() const { return emptyCount_; }

private:
    std::vector<std::unique_ptr<T>> slots_;
    int emptyCount_ = 0;
};

}  // namespace render3d
