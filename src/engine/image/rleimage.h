#pragma once
// Reader of the engine's run-length "RL" images.

#include <cstdint>
#include <memory>
#include <span>

#include "engine/image/image.h"

namespace engine {

// Header size of an "RL" file; the data block follows it.
constexpr size_t RLE_HEADER_SIZE = 12;

// Keeps the data block of a whole "RL" file (starting with "RL") as a run-length image.
// Null when the palette, the row lengths or any row's codes do not fit the header's size,
// with the reason in *why when why is given.
std::unique_ptr<Image> LoadRleImage(std::span<const uint8_t> file, uint32_t flags, const char **why = nullptr);

}  // namespace engine
