#include "engine/hardwarekeys.h"

// The desktop's keyboard needs no per-device rules: codes pass through unchanged and the
// direction pad is upright. The per-device tables and the key-map file replace this.

namespace engine {

void DetectDevice(const char *) {}

uint32_t TranslateHardwareKey(uint32_t, uintptr_t wParam, intptr_t) { return static_cast<uint32_t>(wParam); }

uint32_t RotateDpad(uint32_t vk) { return vk; }

int KeyIdFromVk(uint32_t vk) {
    static const struct { uint32_t vk; int id; } kKeyIds[] = {
        {37, 0}, {39, 1}, {38, 2}, {40, 3}, {32, 4}, {8, 15}, {27, 5},
        {13, 6}, {193, 8}, {194, 9}, {195, 10}, {196, 11}, {197, 7},
    };
    for (const auto &k : kKeyIds)
        if (k.vk == vk) return k.id;
    return static_cast<int>(vk);
}

void LoadKeyMap() {}

}  // namespace engine
