/*
 * Checks that a colour-keyed image survives packing into a run-length stream, and that drawing
 * from the stream gives the same pixels as the plain colour-keyed blit. Stretches builds pictures
 * from known runs, Decode unpacks a stream independently of the element, and PlainKeyed makes the
 * reference drawing. Encoder tests compare words and round trips; drawing tests give the element
 * and the reference identical targets and compare whole buffers. The file-based tests load
 * pictures through the image cache and draw them directly or through a layer stack.
 */
#include "frontend/battle/rleimageelement.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/blit/blitflags.h"
#include "engine/blit/blitplain.h"
#include "engine/image/image.h"
#include "engine/layers/layerstack.h"
#include "support/blitterreference.h"
#include "support/menufixture.h"

using namespace engine;
using frontend::RleImageElement;

namespace {

constexpr uint16_t K = COLOR_KEY;

// An image from a list of (count, pixel) stretches, filled out with key pixels.
Image Stretches(int w, int h, const std::vector<std::pair<int, uint16_t>> &parts) {
    Image image;
    image.width = w;
    image.height = h;
    for (const auto &[n, p] : parts) image.pixels.insert(image.pixels.end(), static_cast<size_t>(n), p);
    // The resize works both ways: it pads a short list with key pixels and cuts a list that
    // overshoots. The 200 by 120 case below lists 33000 pixels and keeps the first 24000.
    image.pixels.resize(static_cast<size_t>(w) * h, K);
    return image;
}

// The image a stream describes, key pixels where it skips; empty when the stream is not
// well formed or does not cover exactly count pixels.
std::vector<uint16_t> Decode(const std::vector<uint16_t> &stream, size_t count) {
    std::vector<uint16_t> out;
    for (size_t i = 0; i < stream.size(); ++i) {
        const uint16_t t = stream[i];
        // RLE_END has to be tested before the skip bit, because 0xFFFF has that bit set too and
        // would read as a skip of 32767. An end word with more words behind it, or one reached
        // with a pixel total other than count, fails the decode.
        if (t == frontend::RLE_END) return i + 1 == stream.size() && out.size() == count ? out : std::vector<uint16_t>{};
        // With the high bit set, the low 15 bits are the number of key pixels: 0x83C0 stands for
        // 960.
        if (t & 0x8000) {
            out.insert(out.end(), t & 0x7FFFu, K);
        } else {
            // The pixels sit at i + 1 to i + t, so i + t must still be an index inside the stream
            // or the copy would read past its end.
            if (i + t >= stream.size()) return {};
            out.insert(out.end(), stream.begin() + static_cast<long>(i) + 1, stream.begin() + static_cast<long>(i) + 1 + t);
            // Stops on the last copied pixel; the loop's own ++i then lands on the next count or
            // skip word.
            i += t;
        }
    }
    // Running out of words without meeting RLE_END counts as malformed.
    return {};
}

// The colour-keyed plain blit of image at (x, y) inside clip.
void PlainKeyed(const Image &image, blittest::TestTarget &t, int x, int y, const Rect &clip) {
    BlitJob job;
    job.flags = TRANS_COLOR;
    job.x = x;
    job.y = y;
    // The job gets the same clip as the surface, so the reference is cut exactly where the
    // element's drawing is.
    job.clip = clip;
    BlitPlainFrame(t.Surface(clip), FrameOf(image, 0, image.width, image.height), job);
}

}  // namespace

TEST(ColourKeyRle, WordsOfTheStream) {
    // B equals a count word of 1, so in the alternating case the words "1, B" are both 0x0001 and
    // can be told apart by position alone.
    const uint16_t A = 0x1234, B = 0x0001;
    // The limits differ by kind. An opaque count reaches 0x7FFF = 32767, but a skip stops at
    // 0xFFFE = 32766, because 0xFFFF ends the stream. So 40000 key pixels become 32766 + 7234, and
    // 32767 become 32766 + 1. Key pixels at the end of the image are still written as a skip.
    struct Case {
        const char *what;
        Image image;
        std::vector<uint16_t> head;  // the stream's first words
        std::vector<uint16_t> tail;  // and its last
    } cases[] = {
        {"only key pixels", Stretches(480, 2, {}), {0x8000 | 960, 0xFFFF}, {}},
        {"a key run of 40000", Stretches(400, 100, {{40000, K}}), {0xFFFE, 0x8000 | 7234, 0xFFFF}, {}},
        {"a key run of 32766 is one skip", Stretches(32767, 1, {{32766, K}, {1, A}}), {0xFFFE, 1, A, 0xFFFF}, {}},
        {"a key run of 32767", Stretches(32768, 1, {{32767, K}, {1, A}}), {0xFFFE, 0x8001, 1, A, 0xFFFF}, {}},
        {"a key run of 65532 is two whole skips", Stretches(65533, 1, {{65532, K}, {1, A}}), {0xFFFE, 0xFFFE, 1, A, 0xFFFF}, {}},
        {"ends with opaque pixels", Stretches(4, 1, {{1, K}, {3, A}}), {0x8001, 3, A, A, A, 0xFFFF}, {}},
        {"alternating single pixels", Stretches(4, 1, {{1, A}, {1, K}, {1, B}, {1, K}}), {1, A, 0x8001, 1, B, 0x8001, 0xFFFF}, {}},
        {"an opaque run of 32767 is one count", Stretches(32767, 1, {{32767, A}}), {0x7FFF, A}, {A, 0xFFFF}},
        {"an opaque run of 32768 is split", Stretches(32768, 1, {{32768, A}}), {0x7FFF, A}, {A, 1, A, 0xFFFF}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const size_t count = c.image.pixels.size();
        const auto stream = frontend::EncodeColourKeyRleStream(c.image.pixels.data(), count);
        // The two ranges below are cut from the stream's ends, so a shorter stream would send the
        // iterators outside it.
        ASSERT_GE(stream.size(), c.head.size() + c.tail.size());
        EXPECT_EQ(std::vector<uint16_t>(stream.begin(), stream.begin() + static_cast<long>(c.head.size())), c.head);
        EXPECT_EQ(std::vector<uint16_t>(stream.end() - static_cast<long>(c.tail.size()), stream.end()), c.tail);
        // Decode accepts RLE_END only as the last word, so where tail is empty and head finishes
        // with 0xFFFF, head is the entire stream.
        EXPECT_EQ(Decode(stream, count), c.image.pixels);
        EXPECT_EQ(stream.capacity(), stream.size()) << "the work buffer is shrunk";
    }
}

TEST(ColourKeyRle, OpaqueRunsOverTheCountLimitAreSplitIntoWholeCounts) {
    // 70000 opaque pixels: 32767 + 32767 + 4466.
    const Image image = Stretches(500, 140, {{70000, 0x0F0F}});
    const auto stream = frontend::EncodeColourKeyRleStream(image.pixels.data(), image.pixels.size());
    std::vector<uint16_t> counts;
    // Steps from count word to count word: a skip takes one word, an opaque run its count word
    // plus that many pixels. An unexpected skip would show up in the list as a value above 32767.
    for (size_t i = 0; stream[i] != frontend::RLE_END; i += (stream[i] & 0x8000) ? 1 : 1 + stream[i]) counts.push_back(stream[i]);
    EXPECT_EQ(counts, (std::vector<uint16_t>{32767, 32767, 4466}));
}

// The element against the colour-keyed plain blit, pixel for pixel: long runs across rows,
// clips cutting runs in the middle of rows, images partly outside the target, widths other
// than the back buffer's.
TEST(RleImageElementDraw, MatchesTheColourKeyedPlainBlit) {
    blittest::Random rnd(4242);
    // Runs ignore row ends, so drawing the 300-wide image has to break them up: its next row
    // begins 480 target pixels further on, not 300. The last case hangs 50 columns off the left
    // edge and 40 rows off the bottom (560 + 120 against 640).
    struct Case {
        const char *what;
        Image image;
        int x, y;
    } cases[] = {
        // 48000 opaque, 40000 key, 30000 opaque, rest key: runs over 32767 in both kinds
        {"cockpit 480 wide, long runs", Stretches(480, 260, {{48000, 0x7BEF}, {40000, K}, {30000, 0xF800}}), 0, 0},
        {"480 wide, moved down", Stretches(480, 100, {{100, K}, {36000, 0x07E0}}), 0, 300},
        {"300 wide: re-strided", Stretches(300, 150, {{40000, 0x001F}, {3000, K}, {2000, 0xFFFF}}), 70, 20},
        {"partly off the target", Stretches(200, 120, {{20000, 0x1111}, {33000 - 20000, K}}), -50, 560},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RleImageElement element(u"", 0, 0);
        Image image = c.image;
        // sprinkle single pixels of both kinds into the long runs
        for (int i = 0; i < 300; ++i) image.pixels[static_cast<size_t>(rnd.Next() * 7 % static_cast<int>(image.pixels.size()))] = rnd.Pixel();
        element.Encode(image);
        EXPECT_EQ(element.ImageWidth(), image.width);
        EXPECT_EQ(element.ImageHeight(), image.height);
        // Checks the encoding on its own first, which separates a wrong stream from a wrong Draw
        // in the rounds below.
        EXPECT_EQ(Decode(element.Stream(), image.pixels.size()), image.pixels);

        // The element draws at its own image position.
        RleImageElement placed(u"", c.x, c.y);
        placed.Encode(image);
        for (int k = 0; k < 12; ++k) {
            // The first round shows the full target; the other eleven cut the picture with random
            // clips.
            const Rect clip = k == 0 ? Rect{0, 0, 480, 640} : blittest::RandomClip(rnd, 480, 640);
            SCOPED_TRACE(k);
            blittest::Random fill(static_cast<uint32_t>(k + 1));
            blittest::TestTarget expected(fill, 480, 640);
            // Both targets start with the same contents, so a write over a key pixel or outside
            // the clip shows as a difference.
            blittest::TestTarget actual = expected;
            PlainKeyed(image, expected, c.x, c.y, clip);
            placed.Draw(actual.Surface(clip));
            ASSERT_EQ(actual.pixels, expected.pixels);
        }
    }
}

TEST(RleImageElementDraw, RefusedImagesDrawNothing) {
    blittest::Random rnd(9);
    // Three inputs must leave the target alone: an image already in IMAGE_RLE format, one with
    // 4800 pixels where its size asks for 480 * 11 = 5280, and one of valid size holding nothing
    // but key pixels.
    Image rle;
    rle.width = 480;
    rle.height = 10;
    rle.format = IMAGE_RLE;
    Image shortPixels = Stretches(480, 10, {{4800, 0x1234}});
    shortPixels.height = 11;  // claims a row it does not have
    const Image keyOnly = Stretches(480, 640, {});
    for (const Image *image : std::vector<const Image *>{&rle, &shortPixels, &keyOnly}) {
        RleImageElement element(u"", 0, 0);
        element.Encode(*image);
        blittest::TestTarget before(rnd, 480, 640);
        blittest::TestTarget after = before;
        element.Draw(after.Surface({0, 0, 480, 640}));
        EXPECT_EQ(after.pixels, before.pixels);
    }
    // A refusal still leaves a well-formed stream that ends at once, together with zero sizes.
    RleImageElement refused(u"", 0, 0);
    refused.Encode(rle);
    EXPECT_EQ(refused.Stream(), std::vector<uint16_t>{frontend::RLE_END});
    EXPECT_EQ(refused.ImageWidth(), 0);
    EXPECT_EQ(refused.Width(), 0);
}

class RleImageElementFile : public menu_fixture::EngineFolderTest {};

TEST_F(RleImageElementFile, LoadsThroughTheImageCacheAndDrawsInAStack) {
    // 6 x 3: a frame of white with a transparent middle.
    folder.Write("gfx/tubes.bmp", menu_fixture::PictureBmp({"######", "#....#", "##rr##"}));
    auto *element = new RleImageElement(u"gfx\\tubes.bmp", 2, 1);
    EXPECT_EQ(element->kind, LAYER_KIND_OTHER);
    EXPECT_EQ(element->flags, LAYER_SCROLL_REDRAWS);
    EXPECT_EQ(element->Name(), u"gfx\\tubes.bmp");
    EXPECT_EQ(element->ImageWidth(), 6);
    EXPECT_EQ(element->ImageHeight(), 3);
    // With the picture gone from the cache, what is drawn below has to come from the element's own
    // stream.
    EXPECT_EQ(EngineImageCache()->Find(u"gfx\\tubes.bmp", COLORCORRECT), -1) << "the image is given back";

    LayerStack stack;
    stack.SetSize(480, 640);
    stack.AddLayerAt(element, 2, 1, 0, 0, 24);
    std::vector<uint16_t> buffer(480 * 640, 0);
    SurfaceDesc s;
    // The pitch is in bytes: 480 pixels of 2 bytes each.
    s.yPitch = 960;
    s.pixels = reinterpret_cast<uint8_t *>(buffer.data());
    s.clip = {0, 0, 480, 640};
    stack.InvalidateAll();
    stack.Draw(s);
    const auto at = [&](int x, int y) { return buffer[static_cast<size_t>(y) * 480 + x]; };
    // The picture covers columns 2 to 7 and rows 1 to 3. So (3, 2) is a '.' of its middle, (4, 3)
    // is its first 'r', and (8, 1) is one column past its edge. The buffer began as zeros, so 0
    // means untouched.
    EXPECT_EQ(at(2, 1), 0xFFFF);
    EXPECT_EQ(at(7, 1), 0xFFFF);
    EXPECT_EQ(at(3, 2), 0) << "key pixels leave the target";
    EXPECT_EQ(at(4, 3), 0xF800);
    EXPECT_EQ(at(8, 1), 0) << "nothing right of the image";

    element->visible = 0;
    std::fill(buffer.begin(), buffer.end(), 0);
    // Called directly rather than through the stack, so it is the element's own handling of
    // visible that is tested.
    element->Draw(s);
    EXPECT_EQ(at(2, 1), 0) << "hidden draws nothing";
}

TEST_F(RleImageElementFile, AMissingImageIsFatal) {
    EXPECT_THROW(RleImageElement(u"gfx\\none.bmp", 0, 0), menu_fixture::FatalExit);
}

TEST_F(RleImageElementFile, AnImageAwayFromTheLayersPlaceIsStillRedrawnWhereItIsDirty) {
    // A crosshair at (100, 300), added the way every layer is (at the stack's origin).
    std::vector<std::string> rows(60, std::string(30, 'g'));
    folder.Write("gfx/cross.bmp", menu_fixture::PictureBmp(rows));
    auto *element = new RleImageElement(u"gfx\\cross.bmp", 100, 300);
    LayerStack stack;
    stack.SetSize(480, 640);
    stack.AddLayer(element, 24);
    ASSERT_EQ(element->X(), 0);
    std::vector<uint16_t> buffer(480 * 640, 0);
    SurfaceDesc s;
    s.yPitch = 960;
    s.pixels = reinterpret_cast<uint8_t *>(buffer.data());
    s.clip = {0, 0, 480, 640};
    // Drops the dirt left by building the stack, so the rectangle marked next is what Draw has to
    // repaint.
    stack.ClearDirt();
    stack.Invalidate({110, 310, 112, 312});
    stack.Draw(s);
    EXPECT_EQ(buffer[310 * 480 + 110], 0x07E0) << "the dirty cell over the image is drawn";
    // Row 350 is still inside the image (rows 300 to 359), so a zero here shows that drawing kept
    // to the dirty area.
    EXPECT_EQ(buffer[350 * 480 + 110], 0) << "outside the dirty cells nothing";
}

// A cockpit frame drawn by ImageMagick: a white band of 81 full rows (one opaque run of
// 38880 pixels), an antialiased disc, magenta around them.
TEST_F(RleImageElementFile, AnImageMagickPictureDrawsLikeTheKeyedPlainBlit) {
    if (access("/usr/bin/convert", X_OK) != 0) GTEST_SKIP() << "ImageMagick is not installed";
    const std::string path = (folder.Root() / "gfx" / "frame.bmp").string();
    std::filesystem::create_directories(folder.Root() / "gfx");
    // The band's 38880 pixels exceed the opaque limit and split into 32767 + 6113. The disc spans
    // rows 110 to 190, so magenta follows the band, and the blended edge adds short runs to the
    // long ones.
    const std::string command = "/usr/bin/convert -size 480x200 xc:'#ff00ff' -fill white -draw 'rectangle 0,0 479,80' "
                                "-fill '#808080' -draw 'circle 240,150 240,190' -type TrueColor BMP3:'" + path + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);

    RleImageElement element(u"gfx\\frame.bmp", 0, 400);
    EXPECT_EQ(element.Stream()[0], 0x7FFF) << "the band's run is split";
    // Loads the picture again to have unpacked pixels to compare with. The matching Release must
    // come after the last PlainKeyed, which still reads them.
    Image *image = EngineImageCache()->Acquire(u"gfx\\frame.bmp", COLORCORRECT, true);
    ASSERT_EQ(image->width, 480);
    EXPECT_EQ(Decode(element.Stream(), image->pixels.size()), image->pixels);
    blittest::Random rnd(77);
    // Drawn at row 400, the disc covers rows 510 to 590. The second clip cuts the band's top and
    // the disc's bottom; the third cuts the disc's top.
    for (const Rect &clip : {Rect{0, 0, 480, 640}, Rect{13, 420, 301, 555}, Rect{200, 530, 280, 600}}) {
        blittest::TestTarget expected(rnd, 480, 640);
        blittest::TestTarget actual = expected;
        PlainKeyed(*image, expected, 0, 400, clip);
        element.Draw(actual.Surface(clip));
        EXPECT_EQ(actual.pixels, expected.pixels);
    }
    EngineImageCache()->Release(image);
}
