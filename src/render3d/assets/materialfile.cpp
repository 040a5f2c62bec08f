/*
 * Turns an 8-bit bitmap into a texture with two palettes, one in RGB565 and one with the channels
 * spread over 32 bits. ReadMaterialFile loads the bytes, ParseMaterial checks the sizes before it
 * copies anything, and the slot is assigned once the texture is complete. Building the palettes
 * changes the engine's global brightness for a moment and puts it back.
 */
#include "render3d/assets/materialfile.h"

#include "engine/core/bytereader.h"
#include "engine/core/refusal.h"
#include "engine/image/colorconvert.h"
#include "engine/files/filemanager.h"
#include "engine/core/textutil.h"

namespace render3d {

namespace {

constexpr size_t PALETTE_OFFSET = 54;
constexpr size_t PALETTE_END = PALETTE_OFFSET + 256 * 4;

// log2 of a power of two from 16 to 1024, else -1.
int SizeLog2(uint32_t size) {
    for (int log2 = 4; log2 <= 10; ++log2)
        if (size == (1u << log2)) return log2;
    return -1;
}

// The colour builder's pixel for the program's brightness and contrast.
uint16_t BuildColor(int r, int g, int b) {
    return engine::ConvertColor(engine::IMG_RGB565 | engine::COLORCORRECT, r, g, b);
}

}  // namespace

std::unique_ptr<PalettedTexture> ParseMaterial(std::span<const uint8_t> file, std::string_view name,
                                               const char **why) {
    if (file.size() < PALETTE_END) {
        engine::SetReason(why, "too short for the BMP headers and a 256-colour palette");
        return nullptr;
    }
    const uint32_t dataOffset = engine::LoadLE16(file.data() + 10);
    const uint32_t width = engine::LoadLE16(file.data() + 18);
    // A negative height, which marks a bitmap stored top row first, is refused: -64 reads as 65472
    // in these 16 bits.
    const uint32_t height = engine::LoadLE16(file.data() + 22);
    const int log2Width = SizeLog2(width);
    // The span fillers have no functions for textures wider than 256.
    if (log2Width < 0 || log2Width > 8 || SizeLog2(height) < 0) {
        engine::SetReason(why, "width not a power of two from 16 to 256, or height not one from 16 to 1024");
        return nullptr;
    }
    const size_t texelCount = static_cast<size_t>(width) * height;
    // The offset is compared first so that the subtraction cannot wrap below zero.
    if (dataOffset > file.size() || file.size() - dataOffset < texelCount) {
        engine::SetReason(why, "texels run past the end of the file");
        return nullptr;
    }

    auto texture = std::make_unique<PalettedTexture>();
    texture->name = name.substr(0, MATERIAL_NAME_LENGTH);
    texture->log2Width = log2Width;
    texture->width = static_cast<int>(width);
    texture->height = static_cast<int>(height);

    const int brightness = engine::ColorBrightness();
    for (int i = 0; i < 256; ++i) {
        const size_t at = PALETTE_OFFSET + 4 * static_cast<size_t>(i);
        const int b = file[at], g = file[at + 1], r = file[at + 2];
        texture->rgb565Palette[i] = BuildColor(r, g, b);
        // The spread entry is built 15 steps brighter than the RGB565 one. Without the reset
        // below, the brightness would climb by 15 per entry.
        engine::SetColorBrightness(brightness + 15);
        const uint32_t c = BuildColor(r, g, b);
        engine::SetColorBrightness(brightness);
        // Red moves to bits 21-25 and green to bits 10-15, while blue stays in 0-4: 0xFFFF becomes
        // 0x03E0FC1F.
        texture->spreadPalette[i] = ((c >> 11) & 31) << 21 | ((c >> 5) & 63) << 10 | (c & 31);
    }

    const uint8_t *texels = file.data() + dataOffset;
    // Rows keep the file's order. There is no row padding to skip, since the accepted widths are
    // multiples of four.
    texture->texels.assign(texels, texels + texelCount);
    // Fewer rows than columns: repeat them up to the square the fillers address.
    for (uint32_t row = height; row < width; ++row) {
        // Copies from the file's bytes because texels may move its storage as it grows. A 64 x 16
        // texture gets rows 16 to 63 from rows 0 to 15.
        const uint8_t *from = texels + static_cast<size_t>(row % height) * width;
        texture->texels.insert(texture->texels.end(), from, from + width);
    }
    return texture;
}

int ReadMaterialFile(std::string_view name, std::unique_ptr<PalettedTexture> &slot) {
    std::string_view trimmed = name;
    while (!trimmed.empty() && trimmed.back() == ' ') trimmed.remove_suffix(1);
    engine::FileData data;
    const std::u16string path = u"materials\\" + engine::NarrowToWide(trimmed);
    if (engine::StaticFileManager().LoadFile(path, data) != engine::FILE_OK) return -1;
    const char *why = nullptr;
    // The untrimmed name is stored, so a later lookup with the same padded name matches.
    std::unique_ptr<PalettedTexture> texture = ParseMaterial({data.data(), data.size()}, name, &why);
    if (!texture) {
        engine::ReportRefusal(path, why);
        return -1;
    }
    slot = std::move(texture);
    return 0;
}

}  // namespace render3d
