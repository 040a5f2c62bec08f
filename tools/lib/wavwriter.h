#pragma once
// Writes RIFF WAVE files of 16-bit signed mono PCM, the form of the game's effect samples.

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// The whole file image: a RIFF header, a 16-byte "fmt " chunk (PCM, 1 channel, 16 bits at
// `rate` Hz) and the "data" chunk with the samples in little-endian order.
std::vector<uint8_t> WriteWav(const std::vector<int16_t> &samples, int rate);

// Writes WriteWav's image to `path`; false when the file cannot be written.
bool WriteWavFile(const std::string &path, const std::vector<int16_t> &samples, int rate);

}  // namespace tools
