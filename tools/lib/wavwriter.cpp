/*
 * Builds a mono 16-bit WAV image in memory, byte by byte, and optionally saves it; the
 * little-endian helpers make the result independent of the host's byte order.
 */
#include "lib/wavwriter.h"

#include <cstdio>
#include <stdexcept>

namespace tools {

namespace {

void Put16(std::vector<uint8_t> &out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t> &out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

void PutTag(std::vector<uint8_t> &out, const char *tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

}  // namespace

std::vector<uint8_t> WriteWav(const std::vector<int16_t> &samples, int rate) {
    if (rate <= 0) throw std::invalid_argument("WriteWav: the rate must be positive");
    // Keeps the RIFF size, 36 plus two bytes per sample, within its 32-bit field.
    if (samples.size() > (0xFFFFFFFFu - 36) / 2) throw std::invalid_argument("WriteWav: too many samples");
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    // The RIFF size leaves out the first 8 bytes of the 44-byte header.
    Put32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, 1);  // mono
    Put32(out, static_cast<uint32_t>(rate));
    Put32(out, static_cast<uint32_t>(rate) * 2);  // bytes per second
    Put16(out, 2);                                 // bytes per frame
    Put16(out, 16);                                // bits per sample
    PutTag(out, "data");
    Put32(out, dataBytes);
    for (int16_t s : samples) Put16(out, static_cast<uint16_t>(s));
    return out;
}

bool WriteWavFile(const std::string &path, const std::vector<int16_t> &samples, int rate) {
    // An invalid rate or length throws here, before the file is opened, so an existing file is not
    // truncated.
    const std::vector<uint8_t> image = WriteWav(samples, rate);
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(image.data(), 1, image.size(), file) == image.size();
    // Closing comes first so that it happens even after a short write, and a failed final flush
    // also counts as failure.
    return std::fclose(file) == 0 && written;
}

}  // namespace tools
