/*
 * Checks BlitRleFrame, which draws sprites stored as palette colours and row codes, in three ways.
 * Random jobs are compared with RefRle, a per-pixel model working on the decoded indices; the same
 * jobs drawn by BlitPlainFrame from the decoded image must give identical pixels; and small blocks
 * written byte by byte fix the code format, the left clip and the handling of damaged rows. Each
 * comparison starts from equal copies of one target, so untouched pixels are compared too.
 */
#include "engine/blit/blitrle.h"

#include <gtest/gtest.h>

#include "support/blitterreference.h"
#include "engine/blit/blitplain.h"

using namespace engine;
using namespace blittest;

namespace {

const std::vector<uint32_t> RLE_MODES = {0x0, 0x10, 0x1, 0x11, 0x2, 0x12, 0x3, 0x1000, 0x2000};
// Seven of these nine are drawn by the plain blit (0x10000 and 0x4 are not), so the two mode lists
// cannot be shared.
const std::vector<uint32_t> OTHER_MODES = {0x13, 0x14, 0x1001, 0x1010, 0x2010, 0x2003, 0x10000, 0x4, 0x1002};

void RefRle(TestTarget &t, const TestRle &image, const RleFrame &f, const BlitJob &job) {
    int left, top;
    RefAnchor(job.flags, job.x, job.y, f.width, f.height, left, top);
    Rect area;
    if (!IntersectRect(area, {left, top, left + f.width, top + f.height}, job.clip)) return;
    uint32_t flags = job.flags;
    // Here the image decides on per-pixel alpha, not the job: palette alpha forces ALPHA_PIXEL on,
    // and its absence clears the flag below even when the job asks for it.
    if (f.paletteAlpha) flags |= ALPHA_PIXEL;
    if (flags & BLT_DYNAMIC)
        flags = (flags & ~BLT_DYNAMIC) | (RefMeanBrightness(t, area) < 128 ? BLT_LIGHTEN : BLT_DARKEN);
    if (!f.paletteAlpha) flags &= ~ALPHA_PIXEL;
    const uint32_t mode = flags & 0xFFF0F7;
    if (!Listed(RLE_MODES, mode)) return;
    // Unlike RefPlain, ALPHA_LAYER stays set at full level; the level is only capped, so 40
    // behaves as 32.
    const int level = job.level > 32 ? 32 : job.level;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            const int v = image.indices[(f.firstRow + y - top) * f.width + (x - left)];
            // A negative index marks a transparent pixel. Since that alone decides transparency,
            // TRANS_COLOR is taken out before the colour is applied.
            if (v < 0) continue;
            const int a = f.paletteAlpha ? image.paletteAlpha[v] : 0;
            t.At(x, y) = RefApply(mode & ~TRANS_COLOR, image.palette[v], t.At(x, y), a, level);
        }
}

}  // namespace

TEST(BlitRleFrame, EveryModeMatchesTheReferenceInsideTheClip) {
    Random rnd(99);
    int drawn = 0;
    const int trials = 2000;
    for (int trial = 0; trial < trials; ++trial) {
        const TestRle image(rnd, rnd.Range(1, 60), rnd.Range(1, 20), rnd.Range(1, 3), rnd.Next() % 2);
        TestTarget target(rnd, 64, 48);
        const Rect clip = RandomClip(rnd, target.width, target.height);
        BlitJob job;
        const uint32_t mode = rnd.Next() % 8 == 0 ? OTHER_MODES[rnd.Next() % OTHER_MODES.size()]
                                                  : RLE_MODES[rnd.Next() % RLE_MODES.size()];
        const uint32_t anchors[] = {GRAB_TOPLEFT, GRAB_CENTER, GRAB_RIGHT | GRAB_BOTTOM, GRAB_HCENTER};
        job.flags = mode | anchors[rnd.Next() % 4] | (rnd.Next() % 6 == 0 ? BLT_DYNAMIC : 0);
        job.x = rnd.Range(clip.left - 20, clip.right);
        job.y = rnd.Range(clip.top - 8, clip.bottom);
        const int levels[] = {0, 1, 16, 31, 32, 40, 9};
        job.level = levels[rnd.Next() % 7];
        job.clip = clip;
        const RleFrame frame = image.Frame(rnd.Range(0, image.height / image.frameHeight - 1));

        TestTarget expected = target;
        RefRle(expected, image, frame, job);
        const TestTarget before = target;
        BlitRleFrame(target.Surface(clip), frame, job);
        ASSERT_EQ(target.pixels, expected.pixels) << "trial " << trial << " mode " << std::hex << job.flags;
        drawn += target.pixels != before.pixels;
    }
    // Demands more than 666 drawing trials out of 2000, so that matching blank results cannot
    // carry the test.
    EXPECT_GT(drawn, trials / 3);
}

// The same sprite drawn from its codes and, decoded, by the plain blit with the key.
TEST(BlitRleFrame, SamePixelsAsThePlainBlitOfTheDecodedImage) {
    // Row codes leave their gaps in any mode, while the plain blit needs TRANS_COLOR (0x10) to do
    // so. Each plain mode is therefore the coded one with 0x10 set: 0x1 pairs with 0x11, and 0x11
    // with itself.
    struct Pair { uint32_t rle, plain; };
    const Pair pairs[] = {{0x0, 0x10}, {0x10, 0x10}, {0x1, 0x11}, {0x11, 0x11}, {0x2, 0x12},
                          {0x12, 0x12}, {0x3, 0x13}, {0x1000, 0x1010}, {0x2000, 0x2010}};
    Random rnd(123);
    for (int trial = 0; trial < 1500; ++trial) {
        const Pair pair = pairs[trial % 9];
        // Alpha has to follow the mode: palette alpha would switch ALPHA_PIXEL on for a mode such
        // as 0x0, and the plain side would no longer be drawing the same thing.
        const bool alpha = (pair.rle & ALPHA_PIXEL) != 0;
        const TestRle image(rnd, rnd.Range(1, 50), rnd.Range(1, 20), rnd.Range(1, 2), alpha);
        const std::vector<uint16_t> pixels = image.Decoded();
        const std::vector<uint8_t> planes = image.DecodedAlpha();
        TestTarget a(rnd, 64, 40);
        // Both blits need the same background, because blended results depend on what lies
        // underneath.
        TestTarget b = a;
        const Rect clip = RandomClip(rnd, a.width, a.height);
        BlitJob job;
        job.x = rnd.Range(clip.left - 30, clip.right);
        job.y = rnd.Range(clip.top - 10, clip.bottom);
        const int levels[] = {0, 1, 16, 31, 32};
        job.level = levels[rnd.Next() % 5];
        job.clip = clip;
        const int frameIndex = rnd.Range(0, image.height / image.frameHeight - 1);

        job.flags = pair.rle;
        BlitRleFrame(a.Surface(clip), image.Frame(frameIndex), job);
        // The decoded frames lie one below another, so a frame starts at width times frame height
        // times its index; frame 1 of a 10 by 4 sprite starts at pixel 40.
        PixelFrame plain{pixels.data(), alpha ? planes.data() : nullptr, image.width,
                         static_cast<int>(pixels.size()), image.width * image.frameHeight * frameIndex,
                         image.width, image.frameHeight};
        job.flags = pair.plain;
        BlitPlainFrame(b.Surface(clip), plain, job);
        ASSERT_EQ(a.pixels, b.pixels) << "trial " << trial << " mode " << std::hex << pair.rle;
    }
}

TEST(BlitRleFrame, RowCodesAndLeftClip) {
    // Palette: entry 5 and entry 7; row: 255 3, 5, 254 7 4 (8 pixels).
    std::vector<uint8_t> block(8 * 2, 0);
    // Palette entries are two bytes, low byte first, so entry 5 is 0x0555 and entry 7 is 0x0777.
    block[5 * 2] = 0x55, block[5 * 2 + 1] = 0x05;
    block[7 * 2] = 0x77, block[7 * 2 + 1] = 0x07;
    block.push_back(6);  // row length
    // The row offset points at the first code, just past the length byte: 16 palette bytes and one
    // length byte give 17.
    const uint32_t row = static_cast<uint32_t>(block.size());
    // 255 skips pixels, 254 repeats a colour, and another byte is a single pixel of that colour:
    // skip 3, one pixel of 5, then colour 7 four times, filling columns 3 to 7.
    block.insert(block.end(), {255, 3, 5, 254, 7, 4});
    RleFrame frame;
    // Taken after the last insert, since growing the vector may move its bytes.
    frame.block = block.data();
    frame.blockSize = block.size();
    frame.rows = &row;
    frame.rowCount = 1;
    frame.colours = 8;
    frame.width = 8;
    frame.height = 1;
    struct Case { int clipLeft; uint16_t expected[8]; };
    const uint16_t o = 0xAAAA;
    // The clip edge falls before the row, inside the run, on its first pixel and inside the skip.
    // With the edge at 5 the run over columns 4 to 7 loses one pixel and three remain.
    const Case cases[] = {
        {0, {o, o, o, 0x0555, 0x0777, 0x0777, 0x0777, 0x0777}},
        {5, {o, o, o, o, o, 0x0777, 0x0777, 0x0777}},
        {4, {o, o, o, o, 0x0777, 0x0777, 0x0777, 0x0777}},
        {2, {o, o, o, 0x0555, 0x0777, 0x0777, 0x0777, 0x0777}},
    };
    for (const Case &c : cases) {
        std::vector<uint16_t> pixels(8, o);
        SurfaceDesc target;
        // The pitch is in bytes: eight pixels of two bytes.
        target.yPitch = 16;
        target.pixels = reinterpret_cast<uint8_t *>(pixels.data());
        BlitJob job;
        job.clip = {c.clipLeft, 0, 8, 1};
        BlitRleFrame(target, frame, job);
        for (int x = 0; x < 8; ++x) EXPECT_EQ(pixels[x], c.expected[x]) << c.clipLeft << " column " << x;
    }
}

TEST(BlitRleFrame, DamagedRowsStopAtTheirOwnCodes) {
    // A row that claims a run past the end of the block and a row offset past the block.
    std::vector<uint8_t> block = {0x34, 0x12, 0x00, 0x00, 254, 0, 200, 254};
    // Row 0 asks for 200 pixels of colour 0 and must stop at the 16 columns of the clip. Row 1
    // starts on the block's last byte, a 254 whose colour and count lie beyond the end. Row 2
    // starts at 100 in a block of 8 bytes.
    const uint32_t rows[] = {4, 7, 100};
    RleFrame frame;
    frame.block = block.data();
    frame.blockSize = block.size();
    frame.rows = rows;
    frame.rowCount = 3;
    frame.colours = 2;
    frame.width = 16;
    frame.height = 3;
    std::vector<uint16_t> pixels(16 * 3, 0);
    SurfaceDesc target;
    target.yPitch = 32;
    target.pixels = reinterpret_cast<uint8_t *>(pixels.data());
    BlitJob job;
    job.clip = {0, 0, 16, 3};
    BlitRleFrame(target, frame, job);
    // Row 0 is drawn in full although the byte ahead of its codes is 0, so that length byte must
    // not be used to cut a row short.
    for (int x = 0; x < 16; ++x) EXPECT_EQ(pixels[x], 0x1234) << x;
    // Rows 1 and 2 stay blank, which also shows that the long run did not spill into the next
    // line.
    for (int x = 16; x < 48; ++x) EXPECT_EQ(pixels[x], 0) << x;
}
