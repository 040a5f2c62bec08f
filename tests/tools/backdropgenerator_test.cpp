/*
 * Checks the generated backdrop pictures by encoding them as BMP and reading them back with the
 * engine's loader, then looking at sizes and a few telling pixels. A second test has the generator
 * write its files into a temporary folder, checks that the pictures exist and parses the tunnel
 * tables with the renderer's own reader.
 */
#include "lib/backdropgenerator.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/image/image.h"
#include "render3d/backdrop/tunnel.h"

using namespace tools;

namespace {

std::unique_ptr<engine::Image> Decode(const BmpPicture &picture) {
    const std::vector<uint8_t> bytes = WriteBmp(picture);
    return engine::LoadImageFile(bytes, engine::IMG_RGB565);
}

}  // namespace

TEST(BackdropImages, DecodeThroughTheGamesReader) {
    const auto texture = Decode(GenerateTunnelTexture());
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->width, 64);
    EXPECT_EQ(texture->height, 64);
    EXPECT_GE(texture->pixels.size(), static_cast<size_t>(render3d::TUNNEL_TEXELS));

    const auto flare = Decode(GenerateTunnelFlare());
    ASSERT_TRUE(flare);
    EXPECT_EQ(flare->pixels[0], 0) << "black corners add nothing";
    // The shift leaves the five red bits of an RGB565 pixel, 0 to 31, so 20 asks for roughly two
    // thirds of full red.
    EXPECT_GE(flare->pixels[48 * flare->width + 48] >> 11, 20) << "a bright centre";

    for (int variant : {0, 1}) {
        const auto nebula = Decode(GenerateNebula(variant));
        ASSERT_TRUE(nebula);
        EXPECT_EQ(nebula->pixels[0], 0);
    }
    const auto planet = Decode(GeneratePlanet());
    ASSERT_TRUE(planet);
    EXPECT_EQ(planet->pixels[0], 0);
    EXPECT_NE(planet->pixels[40 * planet->width + 40], 0);
}

TEST(BackdropImages, StagedFilesIncludeTheTunnelTables) {
    // The process id keeps test runs going on at the same time out of each other's folder; the
    // removal below clears anything left under the same name.
    const std::filesystem::path staging = std::filesystem::temp_directory_path() / ("morvane_backdrop_staging_" + std::to_string(::getpid()));
    std::filesystem::remove_all(staging);
    ASSERT_TRUE(GenerateBackdropImages(staging));
    for (const char *name : {"gfx/background/tunneltex.bmp", "gfx/background/tunnelflare.bmp",
                             "gfx/background/nebula1.bmp", "gfx/background/nebula2.bmp", "gfx/background/planet.bmp"})
        EXPECT_TRUE(std::filesystem::exists(staging / name)) << name;
    std::ifstream in(staging / "gfx/efx/tunnelarrays.dat", std::ios::binary);
    // The parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    render3d::TunnelArrays tables;
    EXPECT_TRUE(render3d::TunnelArraysFromFile(bytes, tables));
    // Entry 120000, the first of row 250 when rows are 480 wide.
    EXPECT_EQ(tables.angle[250 * 480 + 0], 31);
    std::filesystem::remove_all(staging);
}
