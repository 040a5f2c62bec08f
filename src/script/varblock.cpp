/*
 * Lays out seven typed arrays in one storage block and manages the strings they own. Allocate
 * frees the old strings, sets the counts and places the arrays again only when the counts differ
 * from the last layout. The string array must hold valid pointers for every counted entry, because
 * ReleaseStrings walks it by the current count.
 */
#include "script/varblock.h"

#include <cstring>

#include "script/scriptvalue.h"

namespace script {

VarSlot VarSlotOf(int type) {
    switch (type) {
    case 0: return SLOT_INT;
    case 1: return SLOT_FLOAT;
    case 2: return SLOT_STRING;
    case 3: return SLOT_DATE;
    case 4: return SLOT_CHAR;
    case 7: return SLOT_BINARY;
    case 8: return SLOT_RESOURCE;
    default: return SLOT_NONE;
    }
}

void VarBlock::ReleaseStrings() {
    for (int32_t k = 0; k < counts[SLOT_STRING]; ++k) ScriptStrFree(strings[k]);
}

// With 8-byte pointers, 1 float, 1 string, 3 ints and 2 chars take 8 + 8 + 12 + 2 = 30 bytes.
size_t VarBlock::StorageBytes(const VarCounts &c) {
    const size_t nFloat = c[SLOT_FLOAT], nString = c[SLOT_STRING], nInt = c[SLOT_INT], nDate = c[SLOT_DATE],
                 nRes = c[SLOT_RESOURCE], nBin = c[SLOT_BINARY], nChar = c[SLOT_CHAR];
    return nFloat * sizeof(double) + nString * sizeof(char *) + (nInt + nDate + nRes + nBin) * sizeof(uint32_t) + nChar;
}

void VarBlock::Allocate(const VarCounts &newCounts, bool clear) {
    // This must run while the old counts and string pointers still stand.
    ReleaseStrings();
    counts = newCounts;
    // A negative count would turn into a huge size_t in StorageBytes.
    for (int32_t &n : counts.n)
        if (n < 0) n = 0;
    const size_t size = StorageBytes(counts);
    const size_t nString = counts[SLOT_STRING], nBin = counts[SLOT_BINARY];
    // A block used again for the same counts (a function called again) keeps its arrays.
    bool sameLayout = storage_ != nullptr;
    // The comparison uses layout_ and not the old counts, which Release sets to zero while the
    // arrays stay in place.
    for (int k = 0; k < SLOT_COUNT && sameLayout; ++k) sameLayout = layout_[k] == counts[k];
    if (!sameLayout) {
        if (size > capacity_ || !storage_) {
            capacity_ = size > MIN_STORAGE ? size : MIN_STORAGE;
            storage_ = std::make_unique<unsigned char[]>(capacity_);
        }
        // One block of storage: 8-byte values first, then 4-byte, then bytes.
        const size_t nFloat = counts[SLOT_FLOAT], nInt = counts[SLOT_INT], nDate = counts[SLOT_DATE],
                     nRes = counts[SLOT_RESOURCE];
        // Falling element size keeps every array aligned without padding. In the 30-byte example
        // floats start at 0, strings at 8, ints at 16 and chars at 28.
        unsigned char *p = storage_.get();
        floats = reinterpret_cast<double *>(p);
        p += nFloat * sizeof(double);
        strings = reinterpret_cast<char **>(p);
        p += nString * sizeof(char *);
        ints = reinterpret_cast<int32_t *>(p);
        p += nInt * sizeof(int32_t);
        dates = reinterpret_cast<uint32_t *>(p);
        p += nDate * sizeof(uint32_t);
        resources = reinterpret_cast<uint32_t *>(p);
        p += nRes * sizeof(uint32_t);
        binaries = reinterpret_cast<uint32_t *>(p);
        p += nBin * sizeof(uint32_t);
        chars = reinterpret_cast<int8_t *>(p);
        layout_ = counts;
        layoutBytes_ = size;
    }
    if (clear) std::memset(storage_.get(), 0, size);
    // Follows the memset, which would overwrite these pointers with zero bytes. Without clear it
    // also replaces pointers to texts already freed above, which the next release would free
    // again.
    for (size_t k = 0; k < nString; ++k) strings[k] = ScriptEmptyString();
    for (size_t k = 0; k < nBin; ++k) binaries[k] = 0;
}

void VarBlock::ClearValues() {
    for (int32_t k = 0; k < counts[SLOT_INT]; ++k) ints[k] = 0;
    for (int32_t k = 0; k < counts[SLOT_FLOAT]; ++k) floats[k] = 0;
    for (int32_t k = 0; k < counts[SLOT_CHAR]; ++k) chars[k] = 0;
    for (int32_t k = 0; k < counts[SLOT_RESOURCE]; ++k) resources[k] = 0;
}

void VarBlock::Free() {
    ReleaseStrings();
    // With zero counts a second Free finds no strings to walk. layout_ may stay, since Allocate
    // ignores it while storage_ is null.
    counts = VarCounts();
    storage_.reset();
    capacity_ = 0;
    ints = nullptr;
    floats = nullptr;
    strings = nullptr;
    chars = nullptr;
    dates = nullptr;
    resources = nullptr;
    binaries = nullptr;
}

}  // namespace script
