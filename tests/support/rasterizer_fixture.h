#pragma once
// A fresh rasterizer for each test: a zeroed 480 x 640 target, a cleared depth buffer, the
// full clip rectangle and no dithering; helpers to read pixels and coverage back.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "render3d/raster/palettedtexture.h"
#include "render3d/raster/rasterizer.h"

namespace render3d_test {

class RasterizerTest : public ::testing::Test {
protected:
    void SetUp() override {
        render3d::InitRasterizer();
        target_.assign(render3d::TARGET_PIXELS, 0);
        render3d::RenderTarget = target_.data();
        render3d::ClipRect = {0, 0, render3d::TARGET_WIDTH, render3d::TARGET_HEIGHT};
        std::fill_n(render3d::ZBuffer, render3d::TARGET_PIXELS, render3d::DEPTH_CLEAR);
        render3d::DitherTexturesFlag = 0;
        render3d::DitherRowParity = 0;
    }
    void TearDown() override {
        render3d::ShutdownRasterizer();
        render3d::RenderTarget = nullptr;
        render3d::ClipRect = {0, 0, render3d::TARGET_WIDTH, render3d::TARGET_HEIGHT};
    }

    uint16_t &Pixel(int x, int y) { return target_[y * render3d::TARGET_WIDTH + x]; }
    uint16_t &Depth(int x, int y) { return render3d::ZBuffer[y * render3d::TARGET_WIDTH + x]; }

    // The columns of row y that differ from 0.
    std::vector<int> Covered(int y) {
        std::vector<int> columns;
        for (int x = 0; x < render3d::TARGET_WIDTH; ++x)
            if (Pixel(x, y) != 0) columns.push_back(x);
        return columns;
    }

    // Rows y0 to y1 - 1 of columns x0 to x1 - 1, one line a row: '.' for 0, '#' otherwise.
    std::string Picture(int x0, int y0, int x1, int y1) {
        std::string picture;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) picture += Pixel(x, y) != 0 ? '#' : '.';
            picture += '\n';
        }
        return picture;
    }

    // Target and depth buffer as they are now.
    std::vector<uint16_t> TargetCopy() const { return target_; }
    std::vector<uint16_t> DepthCopy() const {
        return std::vector<uint16_t>(render3d::ZBuffer, render3d::ZBuffer + render3d::TARGET_PIXELS);
    }
    void Reset() {
        std::fill(target_.begin(), target_.end(), 0);
        std::fill_n(render3d::ZBuffer, render3d::TARGET_PIXELS, render3d::DEPTH_CLEAR);
    }

    std::vector<uint16_t> target_;
};

// A 16 x 16 texture whose texel at (column c, row r) is r * 16 + c, shown through an RGB565
// palette of index + 1, so a pixel tells which texel it sampled; every spread entry is full
// white (31, 63, 31).
inline render3d::PalettedTexture IdentityTexture() {
    render3d::PalettedTexture texture;
    texture.name = "identity";
    texture.log2Width = 4;
    texture.width = texture.height = 16;
    texture.texels.resize(256);
    for (int i = 0; i < 256; ++i) {
        texture.texels[i] = static_cast<uint8_t>(i);
        texture.rgb565Palette[i] = static_cast<uint16_t>(i + 1);
        texture.spreadPalette[i] = 31u << 21 | 63u << 10 | 31u;
    }
    return texture;
}

constexpr int32_t Fx(double value) { return static_cast<int32_t>(value * 65536.0); }

constexpr uint16_t Rgb565(int red5, int green6, int blue5) {
    return static_cast<uint16_t>(red5 << 11 | green6 << 5 | blue5);
}

// The raster tests' seeded generator, the project's: x = x * 214013 + 2531011, 15 bits from bit 16.
class TriangleRandom {
public:
    explicit TriangleRandom(uint32_t seed) : x_(seed) {}
    int32_t Next() {
        x_ = x_ * 214013u + 2531011u;
        return static_cast<int32_t>((x_ >> 16) & 0x7FFF);
    }
    int32_t Range(int32_t lo, int32_t hi) {  // lo to hi inclusive
        const int64_t span = int64_t(hi) - lo + 1;
        const int64_t r = (int64_t(Next()) << 15 | Next()) % span;
        return static_cast<int32_t>(lo + r);
    }
    uint32_t Word() { return static_cast<uint32_t>(Next()) << 30 ^ static_cast<uint32_t>(Next()) << 15 ^ Next(); }

private:
    uint32_t x_;
};

}  // namespace render3d_test
