/*
 * Turns an RGB565 picture into the bytes of an RL image in two passes. The first gives each pixel
 * a palette slot or the transparent marker, creating slots as new colour and level pairs turn up.
 * The second cuts each row into runs of equal slots and encodes them, after which header, palette,
 * optional alpha bytes, row lengths and row codes are joined in that order.
 */
#include "lib/rlewriter.h"

#include <map>

namespace tools {

namespace {

constexpr uint16_t KEY = 0xF81F;
constexpr int TRANSPARENT = -1;

// Palette slots in the order they are handed out: the single-byte codes first, so small
// palettes never need the slots that only runs can reach.
int SlotForOrdinal(int ordinal) {
    // Ordinals 0 to 252 give slots 1 to 253; 253, 254 and 255 give slots 0, 254 and 255. WriteRle
    // stops at 256 entries, which keeps the array index within 0 to 2.
    if (ordinal < 253) return ordinal + 1;
    static const int RUN_ONLY[3] = {0, 254, 255};
    return RUN_ONLY[ordinal - 253];
}

void EncodeRun(std::vector<uint8_t> &codes, int entry, int count) {
    while (count > 0) {
        // The count has to fit one byte, so 600 equal pixels become pieces of 255, 255 and 90.
        const int n = count > 255 ? 255 : count;
        if (entry == TRANSPARENT) {
            if (n == 1) {
                codes.push_back(0);
            } else {
                codes.push_back(255);
                codes.push_back(static_cast<uint8_t>(n));
            }
        } else if (n >= 3 || entry == 0 || entry >= 254) {
            // A run costs three bytes, so two pixels of an ordinary entry are shorter as two
            // single codes. Entries 0, 254 and 255 come here even for one pixel, because as single
            // bytes they would read as control codes.
            codes.push_back(254);
            codes.push_back(static_cast<uint8_t>(entry));
            codes.push_back(static_cast<uint8_t>(n));
        } else {
            for (int i = 0; i < n; ++i) codes.push_back(static_cast<uint8_t>(entry));
        }
        count -= n;
    }
}

}  // namespace

std::vector<uint8_t> WriteRle(int width, int height, std::span<const uint16_t> pixels,
                              std::span<const uint8_t> alpha) {
    if (width <= 0 || width > 0xFFFF || height < 0 || height > 0xFFFF) return {};
    const size_t count = static_cast<size_t>(width) * height;
    const bool withAlpha = !alpha.empty();
    if (pixels.size() != count || (withAlpha && alpha.size() != count)) return {};

    // Palette: (colour, level) pairs in order of first appearance.
    std::map<uint32_t, int> slots;
    std::vector<uint32_t> entries(256, 0);
    int used = 0;
    std::vector<int> entryOf(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t level = withAlpha ? (alpha[i] > 32 ? 32 : alpha[i]) : 32;
        if (pixels[i] == KEY || level == 0) {
            entryOf[i] = TRANSPARENT;
            continue;
        }
        // The level sits above the 16 colour bits, so one colour at two levels takes two slots:
        // 0x1234 at level 16 has the key 0x101234.
        const uint32_t key = static_cast<uint32_t>(level) << 16 | pixels[i];
        auto it = slots.find(key);
        if (it == slots.end()) {
            if (used == 256) return {};
            const int slot = SlotForOrdinal(used++);
            entries[slot] = key;
            it = slots.emplace(key, slot).first;
        }
        entryOf[i] = it->second;
    }
    // The palette must reach every slot handed out.
    int colours = 0;
    // This is the highest slot plus one, not the number of entries: three colours use slots 1 to
    // 3, so four are written and slot 0 stays zero.
    for (const auto &[key, slot] : slots) colours = slot + 1 > colours ? slot + 1 : colours;

    std::vector<std::vector<uint8_t>> rows(height);
    for (int y = 0; y < height; ++y) {
        const int *row = entryOf.data() + static_cast<size_t>(y) * width;
        for (int x = 0; x < width;) {
            int end = x + 1;
            while (end < width && row[end] == row[x]) ++end;
            EncodeRun(rows[y], row[x], end - x);
            x = end;
        }
        if (rows[y].size() > 0xFFFF) return {};
    }

    std::vector<uint8_t> out = {'R', 'L', static_cast<uint8_t>(withAlpha ? 1 : 0), 0,
                                static_cast<uint8_t>(width), static_cast<uint8_t>(width >> 8),
                                static_cast<uint8_t>(height), static_cast<uint8_t>(height >> 8),
                                static_cast<uint8_t>(colours), static_cast<uint8_t>(colours >> 8), 0, 0};
    for (int i = 0; i < colours; ++i) {
        out.push_back(entries[i] & 0xFF);
        out.push_back((entries[i] >> 8) & 0xFF);
    }
    if (withAlpha)
        for (int i = 0; i < colours; ++i) out.push_back(static_cast<uint8_t>(entries[i] >> 16));
    for (const std::vector<uint8_t> &row : rows) {
        const size_t length = row.size();
        // Lengths from 255 up are escaped and stored high byte first, unlike the header fields:
        // 300 becomes 255, 1, 44.
        if (length < 255) {
            out.push_back(static_cast<uint8_t>(length));
        } else {
            out.push_back(255);
            out.push_back(static_cast<uint8_t>(length >> 8));
            out.push_back(static_cast<uint8_t>(length));
        }
    }
    for (const std::vector<uint8_t> &row : rows) out.insert(out.end(), row.begin(), row.end());
    return out;
}

}  // namespace tools
