/*
 * Feeds damaged or unsuitable files to the image cache, the sprite definition cache and the file
 * manager, and checks the debug line each one produces. Files are written to a temporary program
 * folder, then requested through the normal loading calls while a DebugLines object collects the
 * output. A refusal has to give a null result and exactly one line, and a good file or an absent
 * archive must give none.
 */
#include "engine/core/refusal.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/textutil.h"
#include "engine/files/filemanager.h"
#include "engine/image/imagecache.h"
#include "engine/sprite/spritedefcache.h"
#include "support/debuglines.h"
#include "support/filefixture.h"
#include "support/image_fixtures.h"

namespace engine {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::StartsWith;
using testsupport::DebugLines;

// Copies by range, so zero bytes inside the image do not end the string.
std::string Text(const image_fixtures::Bytes &bytes) { return std::string(bytes.begin(), bytes.end()); }

// Each refused file gives one line naming it and the reason, and the loader still returns
// what its contract gives (null, not a fatal report, for an optional image).
TEST(Refusal, RefusedImagesAndSpriteDefinitionsSayWhy) {
    testing_files::ProgramFolderScope folder;
    // At 24 bits a row of two pixels takes 6 bytes, padded to 8, so two rows need the 16 bytes
    // given.
    const image_fixtures::Bytes good = image_fixtures::MakeBmp(24, 2, 2, {}, image_fixtures::Bytes(16, 0));
    image_fixtures::Bytes compressed = good;
    // Offset 30 is the low byte of the compression field in a BMP header: 14 bytes of file header
    // plus 16.
    compressed[30] = 1;
    image_fixtures::Bytes shortRows = good;
    // Leaves 12 of the 16 pixel bytes while the headers still promise two full rows.
    shortRows.resize(shortRows.size() - 4);
    const struct {
        const char *file;
        std::string bytes;
        const char *line;
    } cases[] = {
        {"gfx/text.bmp", "hello", "Refused gfx\\text.bmp: neither a BMP (\"BM\") nor an RL (\"RL\") image\n"},
        {"gfx/short.bmp", "BM0123456789", "Refused gfx\\short.bmp: BMP headers cut short\n"},
        {"gfx/packed.bmp", Text(compressed),
         "Refused gfx\\packed.bmp: compressed BMP (only uncompressed and bit-field files are read)\n"},
        {"gfx/rows.bmp", Text(shortRows), "Refused gfx\\rows.bmp: BMP pixel rows run past the end of the file\n"},
        {"gfx/zero.rl", std::string("RL") + std::string(10, '\0'), "Refused gfx\\zero.rl: RL width 0\n"},
    };
    for (const auto &c : cases) folder.Write(c.file, c.bytes);
    folder.Write("gfx/good.bmp", Text(good));
    folder.Write("gfx/nobmp.spr", "Stripes = 2\n");

    FileManager files;
    ImageCache images(files);
    SpriteDefCache definitions(files, images);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        DebugLines debug;
        // The files are written with forward slashes but requested with backslashes, so the first
        // four characters, "gfx/", are replaced by "gfx\".
        std::u16string name = u"gfx\\" + NarrowToWide(std::string(c.file).substr(4));
        EXPECT_EQ(images.Acquire(name, 0, false), nullptr);
        EXPECT_THAT(debug.lines, ElementsAre(c.line));
    }
    DebugLines debug;
    Image *image = images.Acquire(u"gfx\\good.bmp", 0, false);
    EXPECT_NE(image, nullptr);
    images.Release(image);
    EXPECT_EQ(definitions.Get(u"gfx\\nobmp.spr", 0, false), nullptr);
    // One line for both requests also proves that loading the good image reported nothing.
    EXPECT_THAT(debug.lines, ElementsAre("Refused gfx\\nobmp.spr: sprite definition names no image (no \"bmp\" key)\n"));
}

TEST(Refusal, AnArchiveThatIsNoZipSaysSoAndAMissingOneSaysNothing) {
    testing_files::ProgramFolderScope folder;
    {
        DebugLines debug;
        FileManager files;
        EXPECT_TRUE(debug.lines.empty());
    }
    folder.Write("data.zip", "not a zip at all");
    // The collector has to exist before the FileManager, because the line comes out while that is
    // being constructed.
    DebugLines debug;
    FileManager files;
    ASSERT_EQ(debug.lines.size(), 1u);
    // The line contains the path of the temporary folder, which varies, so only its two ends are
    // compared.
    EXPECT_THAT(debug.lines[0], StartsWith("Refused "));
    EXPECT_THAT(debug.lines[0], EndsWith("data.zip: not a zip archive, or its end of central directory is damaged\n"));
}

TEST(Refusal, ReportsWithoutAReasonAndSkippedLines) {
    DebugLines debug;
    // A null reason is allowed and is replaced by "not readable".
    ReportRefusal(u"a.dat", nullptr);
    ReportSkippedLine(u"ui\\menu.def", 12, "a tag before the first page");
    EXPECT_THAT(debug.lines,
                ElementsAre("Refused a.dat: not readable\n", "ui\\menu.def line 12 skipped: a tag before the first page\n"));
}

}  // namespace
}  // namespace engine
