#pragma once
// Hardware keys: the device detected from its identification text, the translation of raw
// key messages into the codes the game expects, the direction pad turned with the display
// orientation, and the engine's key ids.

#include <cstdint>

namespace engine {

// Identifies the device from its text (called once per start-up pass).
void DetectDevice(const char *oemInfo);
// The code of a key-down (256) or key-up (257) message; 0 drops the event.
uint32_t TranslateHardwareKey(uint32_t message, uintptr_t wParam, intptr_t lParam);
// Arrow keys turned with the display orientation.
uint32_t RotateDpad(uint32_t vk);
// Arrows, space, escape, return and the application buttons as key ids; other codes unchanged.
int KeyIdFromVk(uint32_t vk);
// Reads the key-map file, if there is one (after the engine start).
void LoadKeyMap();

}  // namespace engine
