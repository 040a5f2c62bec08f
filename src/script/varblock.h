#pragma once
// The variables of one module (globals) or one call (locals): seven typed arrays, and their
// counts in the order float, string, char, date, int, binary, resource.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace script {

enum VarSlot : int8_t {
    SLOT_FLOAT = 0,
    SLOT_STRING,
    SLOT_CHAR,
    SLOT_DATE,
    SLOT_INT,
    SLOT_BINARY,
    SLOT_RESOURCE,
    SLOT_COUNT,
    SLOT_NONE = -1,
};

// The count slot that holds variables of a value type, or SLOT_NONE (void, any, unknown codes).
VarSlot VarSlotOf(int type);

struct VarCounts {
    int32_t n[SLOT_COUNT] = {};
    int32_t operator[](int slot) const { return n[slot]; }
    int32_t &operator[](int slot) { return n[slot]; }
};

class VarBlock {
public:
    int32_t *ints = nullptr;
    double *floats = nullptr;
    char **strings = nullptr;
    int8_t *chars = nullptr;
    uint32_t *dates = nullptr;
    uint32_t *resources = nullptr;
    uint32_t *binaries = nullptr;
    VarCounts counts;

    VarBlock() = default;
    ~VarBlock() { Free(); }
    VarBlock(const VarBlock &) = delete;
    VarBlock &operator=(const VarBlock &) = delete;

    // The bytes of storage a block of these counts (none below 0) holds.
    static size_t StorageBytes(const VarCounts &counts);

    // Makes the arrays for counts (freeing what the block held): strings are the shared empty
    // string and binaries 0; with clear every other value is 0 as well. Reuses its storage when
    // it is large enough.
    void Allocate(const VarCounts &counts, bool clear);
    // Allocate(counts, true) for a block whose storage is laid out for exactly these counts,
    // none of them strings (a function of numbers called again): every value 0. False, and
    // nothing changed, for any other block or counts.
    bool ReuseCleared(const VarCounts &newCounts) {
        if (!storage_ || newCounts[SLOT_STRING] != 0) return false;
        for (int k = 0; k < SLOT_COUNT; ++k)
            if (layout_[k] != newCounts[k]) return false;
        counts = newCounts;
        // The storage holds at least MIN_STORAGE bytes: a small block is cleared whole in a
        // few stores instead of a call.
        if (layoutBytes_ <= MIN_STORAGE) std::memset(storage_.get(), 0, MIN_STORAGE);
        else std::memset(storage_.get(), 0, layoutBytes_);
        return true;
    }
    // Sets int, float, char and resource values to 0; strings, dates and binaries stay.
    void ClearValues();
    // Frees every string other than the shared one; the block is empty afterwards.
    void Free();
    // Frees the strings and empties the block, keeping its storage for the next Allocate.
    void Release() {
        if (counts[SLOT_STRING] > 0) ReleaseStrings();
        counts = VarCounts();
    }

private:
    static constexpr size_t MIN_STORAGE = 32;

    void ReleaseStrings();

    std::unique_ptr<unsigned char[]> storage_;
    size_t capacity_ = 0;
    VarCounts layout_;  // the counts the arrays were laid out for (storage_ set)
    size_t layoutBytes_ = 0;  // their bytes
};

}  // namespace script
