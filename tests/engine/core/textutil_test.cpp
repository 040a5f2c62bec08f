/*
 * Exercises the text helpers: fixed-point parsing, conversion between 8-bit and 16-bit strings,
 * copies into allocator blocks, comparison without case, and building paths in the program folder.
 * Most tests compare results with literals. The last one goes through the disk, writing by the
 * built path and loading by the data name, which shows that path building and file lookup agree.
 */
#include "engine/core/textutil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/memory.h"
#include "engine/files/filemanager.h"
#include "support/filefixture.h"
#include "platform/programfolder.h"

using namespace engine;

TEST(ParseFixed, ReadsTheNumbersTheDataWrites) {
    struct Case { const char *text; int32_t expected; };
    // Results are 16.16 values. The digits are read as one integer and divided by the power of ten
    // for the decimals: "1.5" is 15 * 65536 / 10 = 0x18000. Letters are skipped, so "a1b.5" is 1.5
    // too, and leftovers below 1/65536 are cut: 0.1234567 gives 8090, not 8091.
    const Case cases[] = {
        {"", 0},           {"2", 0x20000},      {"12", 0xC0000},   {"1.5", 0x18000},
        {"-0.25", -0x4000}, {"0.125", 0x2000},  {"a1b.5", 0x18000}, {"5.", 0x50000},
        {"0.1234567", 8090}, {"-3", -0x30000},  {"100.000001", 0x640000},
    };
    for (const Case &c : cases) EXPECT_EQ(ParseFixed(c.text), c.expected) << c.text;
}

TEST(ParseFixed, KeepsPrecisionPastThe32BitCut) {
    // 30000.5 is 300005 as one integer: its 16-bit shift does not fit 32 bits before the division.
    EXPECT_EQ(ParseFixed("30000.5"), 30000 * 65536 + 32768);
}

TEST(TextConversions, NarrowAndWideRoundTripTheLowByte) {
    // Only the low byte survives, so U+0141 becomes 0x41, the letter A.
    EXPECT_EQ(WideToNarrow(std::u16string(u"\u0141x")), std::string("\x41x"));
    // A byte above 0x7F must widen without its sign, or 0xE9 would turn into U+FFE9.
    EXPECT_EQ(NarrowToWide(std::string("\xE9")), std::u16string(u"\u00E9"));
    char16_t wide[8];
    // The buffer forms differ in argument order: this one takes the destination first,
    // WideToNarrow below takes the source first.
    NarrowToWide(wide, "abc");
    char narrow[8];
    WideToNarrow(wide, narrow);
    EXPECT_STREQ(narrow, "abc");
}

TEST(TextCopies, StrDupAndWStrDupCopyIntoAllocatorBlocks) {
    EXPECT_EQ(StrDup(nullptr), nullptr);
    EXPECT_EQ(WStrDup(nullptr), nullptr);

    const std::string longText(300, 'x');  // past the pool's sizes: a system-heap block
    for (const std::string &text : {std::string(), std::string("Tarnwick \xE9"), longText}) {
        char *copy = StrDup(text.c_str());
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, text.c_str());
        EXPECT_EQ(std::string(copy), text);
        // The block size includes the terminator: 11 bytes for the 10-character text, 301 for the
        // long one, which is beyond the pools.
        EXPECT_EQ(PoolClassOfBlock(copy), SizeClassOf(static_cast<int>(text.size() + 1)));
        Free(copy);
    }
    const std::u16string longWide(300, u'\u0141');
    for (const std::u16string &text : {std::u16string(), std::u16string(u"Gate \u0141\uFFFF"), longWide}) {
        char16_t *copy = WStrDup(text.c_str());
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, text.c_str());
        EXPECT_EQ(std::u16string(copy), text);
        // Sizes count bytes, not characters: 7 characters and the terminator make 16 bytes, which
        // just fits class 0.
        EXPECT_EQ(PoolClassOfBlock(copy), SizeClassOf(static_cast<int>(2 * (text.size() + 1))));
        Free(copy);
    }
}

TEST(TextConversions, CaseInsensitiveCompare) {
    EXPECT_TRUE(WStrEqualNoCase(u"Models\\Ship.Y3D", u"models\\ship.y3d"));
    EXPECT_FALSE(WStrEqualNoCase(u"ab", u"abc"));
    // A text that is the beginning of a longer one sorts before it.
    EXPECT_LT(WStrCaseCmp(u"ab", u"abc"), 0);
    EXPECT_TRUE(StrEqualNoCase("MENUSCREEN", "menuscreen"));
    // Leading blanks are skipped and reading stops at the first character that is no digit;
    // without any digits the result is 0.
    EXPECT_EQ(WToInt(u"  -42x"), -42);
    EXPECT_EQ(WToInt(u"x"), 0);
}

TEST(MakeProgramPath, BuildsPathsInTheProgramFolder) {
    const std::string saved = platform::ProgramFolder();
    platform::SetProgramFolder("/opt/game");
    EXPECT_EQ(MakeProgramPath(u"gamesettings.ini"), u"/opt/game/gamesettings.ini");
    EXPECT_EQ(MakeProgramPath(u"tunnelarrays.dat", u"gfx\\efx"), u"/opt/game/gfx/efx/tunnelarrays.dat");
    EXPECT_EQ(MakeProgramPath(u"models\\fleet.y3da"), u"/opt/game/models/fleet.y3da");
    // A name with a leading backslash comes back unchanged: no folder is put before it and its
    // separators stay.
    EXPECT_EQ(MakeProgramPath(u"\\abs\\name"), u"\\abs\\name");
    platform::SetProgramFolder(saved);
}

TEST(MakeProgramPath, AFileWrittenThereIsFoundByItsDataName) {
    testing_files::ProgramFolderScope folder;
    std::filesystem::create_directories(folder.Root() / "gfx" / "efx");
    const struct { const char16_t *name, *subfolder; } cases[] = {
        {u"gfx\\efx\\tunnelarrays.dat", nullptr},
        {u"tunnelarrays.dat", u"gfx\\efx"},
    };
    for (const auto &c : cases) {
        // Both cases name the same file, so without this the second could pass on what the first
        // one wrote.
        std::filesystem::remove(folder.Root() / "gfx" / "efx" / "tunnelarrays.dat");
        std::ofstream(WideToNarrow(MakeProgramPath(c.name, c.subfolder)), std::ios::binary) << "table";
        FileManager files;
        FileData data;
        ASSERT_EQ(files.LoadFile(u"gfx\\efx\\tunnelarrays.dat", data), FILE_OK);
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(data.data()), 5), "table");
    }
}
