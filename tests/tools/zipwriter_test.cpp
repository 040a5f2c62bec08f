/*
 * Checks archives from both ends: ZipWriter and PackFolder write them, ZipFileSource and
 * FileManager read them back by names that differ in case and slashes. FileManager works on the
 * current program folder, with the loose files as source 0 and the archive as source 1. The last
 * two tests run the make_dataset tool and open the folder the build produced.
 */
#include "lib/zipwriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/filefixture.h"
#include "engine/files/filemanager.h"
#include "engine/core/textutil.h"
#include "engine/files/zipfilesource.h"

using namespace engine;
using testing_files::ProgramFolderScope;

namespace {

// A wrong result is recorded but does not stop the test; the returned text keeps zero bytes, which
// big.bin contains.
std::string Load(ZipFileSource &zip, const char16_t *name, FileResult expected = FILE_OK) {
    FileData data;
    EXPECT_EQ(zip.LoadFile(name, data), expected) << WideToNarrow(std::u16string(name));
    return std::string(data.text(), data.size());
}

TEST(ZipWriter, EntriesReadBackThroughTheArchiveSource) {
    ProgramFolderScope folder;
    const std::string path = (folder.Root() / "packed.zip").string();
    std::string big;
    // The pattern repeats after 2048 bytes, giving a large entry that can be compressed yet holds
    // every byte value.
    for (int i = 0; i < 50000; ++i) big += static_cast<char>((i * 7919) >> 3);
    {
        tools::ZipWriter zip;
        ASSERT_TRUE(zip.Open(path));
        EXPECT_TRUE(zip.Add("Gfx\\Ships\\Fighter.BMP", "bitmap", 0));
        EXPECT_TRUE(zip.Add("text/readme.txt", "deflated text deflated text deflated text"));
        EXPECT_TRUE(zip.Add("big.bin", big, 6));
        EXPECT_TRUE(zip.Add("empty.txt", "", 9));
        // Reading starts only after Close succeeds and the writer is gone.
        ASSERT_TRUE(zip.Close());
    }
    // The literal holds two backslashes in a row, which become one slash.
    EXPECT_EQ(tools::ZipWriter::EntryName("Gfx\\\\Ships/Fighter.BMP"), "gfx/ships/fighter.bmp");
    ZipFileSource source;
    ASSERT_EQ(source.OpenArchive(NarrowToWide(path)), FILE_OK);
    EXPECT_EQ(Load(source, u"gfx\\ships\\FIGHTER.bmp"), "bitmap");
    EXPECT_EQ(Load(source, u"TEXT\\README.TXT"), "deflated text deflated text deflated text");
    EXPECT_EQ(Load(source, u"big.bin"), big);
    // The empty entry is written (Info-ZIP lists it below), but reads as missing, as an empty
    // loose file does.
    EXPECT_EQ(Load(source, u"empty.txt", FILE_NOT_FOUND), "");
    // A longer name that begins with a real entry's name must not match it.
    EXPECT_EQ(Load(source, u"Gfx\\Ships\\Fighter.BMP.x", FILE_NOT_FOUND), "");
    // Info-ZIP's own test of the archive agrees, and sees the names as the packer wrote them.
    if (std::filesystem::exists("/usr/bin/unzip")) {
        EXPECT_EQ(std::system(("/usr/bin/unzip -tq " + path + " >/dev/null").c_str()), 0);
        // A pipeline's status is that of grep, so 0 means the line was found.
        EXPECT_EQ(std::system(("/usr/bin/unzip -l " + path + " | grep -q ' gfx/ships/fighter.bmp$'").c_str()), 0);
        EXPECT_EQ(std::system(("/usr/bin/unzip -l " + path + " | grep -q ' 0 .* empty.txt$'").c_str()), 0);
    }
}

TEST(ZipWriter, PackFolderTakesEveryFileBelowIt) {
    ProgramFolderScope folder;
    folder.Write("src/A.txt", "a");
    folder.Write("src/Sub/B.TXT", "bb");
    // The archive lands beside src, not in it, and entry names start below src: a.txt and
    // sub/b.txt.
    ASSERT_TRUE(tools::PackFolder((folder.Root() / "src").string(), (folder.Root() / "data.zip").string()));
    FileManager manager;
    FileData data;
    ASSERT_EQ(manager.LoadFile(u"a.txt", data), FILE_OK);
    EXPECT_EQ(std::string(data.text()), "a");
    ASSERT_EQ(manager.LoadFile(u"SUB\\b.txt", data), FILE_OK);
    EXPECT_EQ(std::string(data.text()), "bb");
    EXPECT_FALSE(tools::PackFolder((folder.Root() / "missing").string(), (folder.Root() / "x.zip").string()));
}

TEST(ZipWriter, DataSetBuilderWritesTheProgramFolder) {
    ProgramFolderScope folder;
    folder.Write("data/loose/HXkeymap.txt", "[LINUX]\n");
    folder.Write("data/archive/Menu/Page.def", "x = 1\n");
    const std::string tool = std::string(MORVANE_TOOLS_DIR) + "/make_dataset";
    const std::string out = (folder.Root() / "program").string();
    ASSERT_EQ(std::system((tool + " " + (folder.Root() / "data").string() + " " + out).c_str()), 0);
    platform::SetProgramFolder(out);
    FileManager manager;
    FileData data;
    EXPECT_EQ(manager.LoadFile(u"hxkeymap.txt", data), FILE_OK);
    // The loose source alone fails, so the success below must come from the archive.
    EXPECT_EQ(manager.Source(0)->LoadFile(u"menu\\page.def", data), FILE_CANNOT_OPEN);  // not loose
    ASSERT_EQ(manager.LoadFile(u"menu\\page.def", data), FILE_OK);
    EXPECT_EQ(std::string(data.text()), "x = 1\n");
}

TEST(ZipWriter, TheBuiltProgramFolderHasItsArchive) {
    platform::SetProgramFolder(MORVANE_PROGRAM_DIR);
    FileManager manager;
    // The cast is unchecked and relies on source 1 being the archive.
    EXPECT_TRUE(static_cast<ZipFileSource *>(manager.Source(1))->IsOpen());
    FileData data;
    EXPECT_EQ(static_cast<ZipFileSource *>(manager.Source(1))->LoadFile(u"hxkeymap.txt", data), FILE_OK);
}

}  // namespace
