#include "engine/image/image.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

constexpr uint16_t K = COLOR_KEY;
constexpr uint16_t O = 0x1234;  // the outline colour

Image Plain(int w, int h, std::vector<uint16_t> pixels) {
    Image image;
    image.width = w;
    image.height = h;
    image.pixels = std::move(pixels);
    return image;
}

}  // namespace

TEST(OutlineTransparent, MarksKeyPixelsThatTouchTheShape) {
    struct Case { int w, h; std::vector<uint16_t> in, out; };
    const Case cases[] = {
        // an opaque centre turns all eight border pixels into the outline
        {3, 3, {K, K, K, K, 7, K, K, K, K}, {O, O, O, O, 7, O, O, O, O}},
        // only neighbours of the pixels as they were count: no outline of the outline
        {5, 1, {7, K, K, K, K}, {7, O, K, K, K}},
        // diagonal neighbours count; neighbours do not wrap across rows
        {4, 3, {K, K, K, 7, K, K, K, K, K, K, K, K}, {K, K, O, 7, K, K, O, O, K, K, K, K}},
        // nothing to outline
        {2, 2, {K, K, K, K}, {K, K, K, K}},
    };
    for (const Case &c : cases) {
        Image image = Plain(c.w, c.h, c.in);
        OutlineTransparent(image, O);
        EXPECT_EQ(image.pixels, c.out);
    }
}

TEST(OutlineTransparent, DropsTheAlphaPlane) {
    Image image = Plain(2, 1, {7, K});
    image.alpha = {32, 0};
    OutlineTransparent(image, O);
    EXPECT_FALSE(image.HasAlphaPlane());
    EXPECT_EQ(image.pixels, (std::vector<uint16_t>{7, O}));
}
