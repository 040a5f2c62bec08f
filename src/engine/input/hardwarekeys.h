#pragma once
// Hardware keys: the device detected from its identification text, the translation of raw
// key messages into the codes the game expects (the built-in rules of the known devices, or
// the records of the key-map file "HXkeymap.txt"), the direction pad turned with the display
// orientation, and the engine's key ids.

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Identifies the device from its text (called on every start-up pass).
void DetectDevice(const char *oemInfo);
// The code of a key-down (256) or key-up (257) message; 0 drops the event.
uint32_t TranslateHardwareKey(uint32_t message, uintptr_t wParam, intptr_t lParam);
// Arrow keys turned with the display orientation; other codes unchanged.
uint32_t RotateDpad(uint32_t vk);
// Arrows, space, backspace, escape, return and the application buttons as key ids 0 to 11
// and 15; other codes unchanged.
int KeyIdFromVk(uint32_t vk);
// Reads the records of "HXkeymap.txt" for this device through the engine's file manager;
// without the file or a section for the device the built-in rules stay.
void LoadKeyMap();

// One rule of the key-map file: vk becomes result (0 drops it) when the previous event
// matches. prevType: 0 any, 1 a key-down, 2 a key-up less than 10 ms before; prevKey: 0 any,
// else the code of the previous event that was not dropped.
struct KeyMapRecord {
    int prevType = 0;
    int prevKey = 0;
    int vk = 0;
    int result = 0;
};

class KeyMapArray {
public:
    int Add(const KeyMapRecord &record);
    void Clear() { records_.clear(); }
    int Count() const { return static_cast<int>(records_.size()); }
    const KeyMapRecord &operator[](int i) const { return records_[static_cast<size_t>(i)]; }

private:
    std::vector<KeyMapRecord> records_;
};

// The records in use (empty: the built-in device rules apply).
KeyMapArray &KeyMap();
// The answer of the key-map records for vk (vk itself when none matches).
uint32_t MapKeyByFile(uint32_t message, uint32_t vk);
// The device DetectDevice found (0: none of the known ones) and its upper-cased text.
int DeviceId();
const std::string &DeviceText();
// Back to the state at program start: no device, no records, latches and timings cleared.
void ResetHardwareKeys();

}  // namespace engine
