/*
 * Checks the two tunnel tables, which give each pixel of the 480 x 500 tunnel area an angle and a
 * depth, and the two fills that use them to pick texels. The tables are computed by
 * BuildTunnelArrays or taken from a file of exactly the right size by LoadTunnelArrays, which
 * returns true only when the file was used. The file tests compare what is loaded or written with
 * one computed copy shared by all tests. The fill tests repeat the texel lookup by hand and
 * compare single pixels, including the first row below the area, which must not change.
 */
#include "render3d/backdrop/tunnel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/debuglines.h"
#include "support/filefixture.h"

using namespace render3d;

namespace {

// Computed on first use and then shared, so the work for 240000 pixels is done once; the reference
// is const, so no test can change it for another.
const TunnelArrays &Built() {
    static const TunnelArrays tables = [] {
        TunnelArrays t;
        BuildTunnelArrays(t);
        return t;
    }();
    return tables;
}

uint8_t AngleAt(int x, int y) { return Built().angle[y * TUNNEL_WIDTH + x]; }
uint8_t DepthAt(int x, int y) { return Built().depth[y * TUNNEL_WIDTH + x]; }

std::vector<uint8_t> ReadAll(const std::filesystem::path &path) {
    // Opened as binary so that no byte is translated as a line end. A missing file gives an empty
    // vector.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(TunnelArrays, TableBytes) {
    // With dx = x - 240 and dy = y - 250, the angle is atan2(dy, dx) x 32 / 3.1416 and the depth
    // 2048 / distance mod 64, both cut toward zero. For (270, 250) the distance is 30, and 68 mod
    // 64 = 4.
    const struct {
        int x, y;
        uint8_t angle, depth;
    } cases[] = {
        {479, 250, 0, 8},    // 2048 / 239 = 8.57
        {240, 0, 241, 8},    // -15.99996 truncates to -15; 2048 / 250 = 8.19
        {0, 250, 31, 8},     // 31.9999; 2048 / 240 = 8.53
        {241, 250, 0, 0},    // distance 1: 2048 mod 64
        {240, 250, 0, 0},    // the centre: no division by zero
        {240, 251, 15, 0},   // straight down: 15.99996
        {242, 250, 0, 0},    // 1024 mod 64
        {270, 250, 0, 4},    // 68.27 mod 64
        {0, 0, static_cast<uint8_t>(-23), 5},  // atan2(-250, -240) x 32 / 3.1416 = -23.58; 2048 / 346.6
    };
    for (const auto &c : cases) {
        EXPECT_EQ(AngleAt(c.x, c.y), c.angle) << c.x << ", " << c.y;
        EXPECT_EQ(DepthAt(c.x, c.y), c.depth) << c.x << ", " << c.y;
    }
    int lowest = 0, highest = 0;
    for (uint8_t a : Built().angle) {
        // The table stores negative angles as bytes, so 241 has to be turned back into -15 before
        // comparing.
        const int signedAngle = static_cast<int8_t>(a);
        lowest = std::min(lowest, signedAngle);
        highest = std::max(highest, signedAngle);
    }
    // 3.1416 is slightly more than pi, so even a half turn stays just below 32 and is cut to 31.
    EXPECT_EQ(lowest, -31);
    EXPECT_EQ(highest, 31);
}

TEST(TunnelArrays, FileIsReadOnlyAtExactlyItsSizeAndWrittenOtherwise) {
    testing_files::ProgramFolderScope folder;
    // The folder has to exist beforehand: the loader does not create it, as the last case of this
    // test shows.
    std::filesystem::create_directories(folder.Root() / "gfx/efx");
    const std::filesystem::path file = folder.Root() / "gfx/efx/tunnelarrays.dat";

    // Missing: computed and written, angle table first.
    TunnelArrays tables;
    EXPECT_FALSE(LoadTunnelArrays(tables));
    EXPECT_EQ(tables.angle, Built().angle);
    EXPECT_EQ(tables.depth, Built().depth);
    const std::vector<uint8_t> written = ReadAll(file);
    ASSERT_EQ(written.size(), 480000u);
    EXPECT_EQ(written, TunnelArraysFileBytes(Built()));
    EXPECT_EQ(written[250 * 480 + 0], 31);
    // The depth table starts at byte 240000, right after the 480 x 500 angles; this is pixel (479,
    // 250) of it.
    EXPECT_EQ(written[240000 + 250 * 480 + 479], 8);

    // Present and of the right size: taken as it is.
    std::vector<uint8_t> marked(480000, 7);
    // Different marks for the two halves show that each table is taken from its own part of the
    // file.
    marked[240000] = 9;
    folder.Write("gfx/efx/tunnelarrays.dat", std::string(marked.begin(), marked.end()));
    EXPECT_TRUE(LoadTunnelArrays(tables));
    EXPECT_EQ(tables.angle[0], 7);
    EXPECT_EQ(tables.depth[0], 9);

    // Too short or too long: computed again and the file replaced.
    for (size_t size : {size_t{479999}, size_t{480001}, size_t{240000}}) {
        folder.Write("gfx/efx/tunnelarrays.dat", std::string(size, '\x05'));
        EXPECT_FALSE(LoadTunnelArrays(tables)) << size;
        EXPECT_EQ(tables.angle, Built().angle) << size;
        EXPECT_EQ(ReadAll(file).size(), 480000u);
    }

    // A folder that cannot take the file: computed, nothing written, nothing reported.
    std::filesystem::remove_all(folder.Root() / "gfx");
    EXPECT_FALSE(LoadTunnelArrays(tables));
    EXPECT_EQ(tables.depth, Built().depth);
    EXPECT_FALSE(std::filesystem::exists(file));
}

// A link at the table's name is read through like a file, but never written through: the file
// it points to keeps its bytes and the link stays.
TEST(TunnelArrays, ALinkAtTheFileNameIsLeftUntouched) {
    testing_files::ProgramFolderScope folder;
    std::filesystem::create_directories(folder.Root() / "gfx/efx");
    // Its 18 bytes are not the size of the tables, so the loader computes them and would normally
    // replace the file.
    folder.Write("victim.txt", "not a tunnel table");
    const std::filesystem::path link = folder.Root() / "gfx/efx/tunnelarrays.dat";
    std::filesystem::create_symlink(folder.Root() / "victim.txt", link);

    TunnelArrays tables;
    EXPECT_FALSE(LoadTunnelArrays(tables));
    EXPECT_EQ(tables.depth, Built().depth);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    const std::vector<uint8_t> victim = ReadAll(folder.Root() / "victim.txt");
    EXPECT_EQ(std::string(victim.begin(), victim.end()), "not a tunnel table");
    // The link is the only entry, so no half-written or temporary file was left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Root() / "gfx/efx"), {}), 1);
}

TEST(TunnelFill, ScaleColour) {
    EXPECT_EQ(ScaleColour565(0xFFFF, 32), 0xFFFF);
    // Each channel is scaled by itself and rounded down: 31 x 16 / 32 = 15 and 63 x 16 / 32 = 31.
    EXPECT_EQ(ScaleColour565(0xFFFF, 16), (15 << 11) | (31 << 5) | 15);
    EXPECT_EQ(ScaleColour565(0xFFFF, 0), 0);
    EXPECT_EQ(ScaleColour565(0x0821, 31), 0);  // 1 x 31 / 32 rounds down in every channel
}

TEST(TunnelFill, ToColourBlendsAndToWhiteReplacesRowsZeroToFourHundredNinetyNine) {
    std::array<uint16_t, TUNNEL_TEXELS> texture;
    // Neighbouring texels differ, so a fill that is off by one in u or v gives a wrong colour.
    for (int i = 0; i < TUNNEL_TEXELS; ++i) texture[i] = static_cast<uint16_t>(i * 7 + 1);
    std::vector<uint16_t> target(480 * 640, 0xFFFF);
    const TunnelArrays &t = Built();

    DrawTunnelToColour(target.data(), t, texture, 0, 0, 0);
    EXPECT_EQ(target[0], 0xFFFF) << "level 0 keeps the picture";
    DrawTunnelToColour(target.data(), t, texture, 32, 5, 3);
    for (int p : {0, 1000, 250 * 480 + 479, 499 * 480 + 479}) {
        // The first offset moves along the depth, the second around the angle. The mask wraps both
        // to 64 and also handles angles stored as bytes: 241 & 63 = 49, the same as -15 + 64.
        const int u = (5 + t.depth[p]) & 63, v = (t.angle[p] + 3) & 63;
        EXPECT_EQ(target[p], texture[u + 64 * v]) << p;
    }
    EXPECT_EQ(target[500 * 480], 0xFFFF) << "row 500 is left as it was";

    std::fill(target.begin(), target.end(), 0x1234);
    // Level 16 takes half of the picture and half of the texture; the negative offsets check the
    // wrap below zero.
    DrawTunnelToColour(target.data(), t, texture, 16, -1, -40);
    {
        const int p = 100 * 480 + 10;
        // Here the depth is 7 and the angle byte 230, so u = 6 and v = 190 & 63 = 62.
        const int u = (-1 + t.depth[p]) & 63, v = (t.angle[p] - 40) & 63;
        // Both halves are rounded down, so no channel can add up to more than its maximum and
        // spill into the next one.
        EXPECT_EQ(target[p], static_cast<uint16_t>(ScaleColour565(0x1234, 16) + ScaleColour565(texture[u + 64 * v], 16)));
    }

    DrawTunnelToWhite(target.data(), t, texture, 32, 0, 0);
    EXPECT_EQ(target[0], 0xFFFF) << "fully white: 31, 63, 31 x 32 >> 5";
    EXPECT_EQ(target[499 * 480 + 479], 0xFFFF);
    EXPECT_EQ(target[500 * 480], 0x1234);
    // Level 0 shows the bare texture although the pixel was white before: this fill does not mix
    // in the old picture, whereas level 0 of the other fill keeps it.
    DrawTunnelToWhite(target.data(), t, texture, 0, 0, 0);
    EXPECT_EQ(target[0], texture[(t.depth[0] & 63) + 64 * (t.angle[0] & 63)]);
}

TEST(TunnelArrays, AFileOfAnotherSizeSaysWhyItIsBuiltAgain) {
    testing_files::ProgramFolderScope folder;
    folder.Write("gfx/efx/tunnelarrays.dat", std::string(100, '\x05'));
    testsupport::DebugLines debug;
    TunnelArrays tables;
    EXPECT_FALSE(LoadTunnelArrays(tables));
    // The list must match exactly, so replacing the file may not add a line of its own.
    EXPECT_EQ(debug.lines, (std::vector<std::string>{"Refused gfx\\efx\\tunnelarrays.dat: not the size of the two "
                                                     "tunnel tables; they are built again\n"}));
}
