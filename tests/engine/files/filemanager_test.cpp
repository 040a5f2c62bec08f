/*
 * Checks how names are resolved to bytes across two sources, a folder of loose files and a zip
 * archive, with a temporary program folder standing in for the real one. Most cases copy fixtures
 * into that folder, build a FileManager, and then load whole files or read streams, comparing the
 * bytes and the result codes. Source 0 is the loose folder and source 1 the archive; some tests
 * ask a source directly, because the manager reports their different failures alike as
 * FILE_NOT_FOUND. The order matters: the archive is mounted when a manager is made, so files must
 * be in place first or Remount must follow. Tests that install the global engine manager clear it
 * again before they end.
 */
#include "engine/files/filemanager.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "engine/files/bufferedreader.h"
#include "engine/files/dirfilesource.h"
#include "engine/core/textutil.h"
#include "engine/files/zipfilesource.h"
#include "support/filefixture.h"

using namespace engine;
using testing_files::ProgramFolderScope;

namespace {

// Takes the length from size(), so a comparison also catches missing or extra bytes, including
// zero bytes inside the data.
std::string Text(const FileData &data) { return std::string(data.text(), data.size()); }

// Rebuilds one line of the large fixture entry. The number is padded to five digits, so each line
// up to 99999 has 33 bytes with its newline: line i starts at byte (i - 1) * 33, and 6000 lines
// make 198000 bytes.
std::string DeflatedLine(int i) {
    char line[64];
    std::snprintf(line, sizeof(line), "line %05d of the deflated entry\n", i);
    return line;
}

// The loose tree of the fixtures beside the archive made by Info-ZIP's zip.
class FileManagerTest : public ::testing::Test {
protected:
    // Runs before each test body, so the loose files and data.zip are in place before a test makes
    // its FileManager. Tests may delete or rename these copies, since the fixtures themselves are
    // not touched.
    void SetUp() override {
        for (const auto &entry : std::filesystem::directory_iterator(testing_files::FixturePath("loose")))
            folder.CopyFixture("loose/" + entry.path().filename().string(), entry.path().filename().string());
        folder.CopyFixture("data.zip", "data.zip");
    }
    // googletest makes a new fixture object for each test, so each one starts with its own program
    // folder.
    ProgramFolderScope folder;
};

TEST_F(FileManagerTest, FindsEachNameInTheRightSource) {
    struct Case { const char16_t *name; const char *expected; };
    const Case cases[] = {
        {u"both.txt", "from the loose file"},                         // loose beats the archive
        {u"BOTH.txt", "from the loose file"},                         // loose lookup ignores case
        {u"empty.txt", "the archive copy of an empty loose file"},    // empty loose file falls through
        {u"folder.txt", "the archive copy of a loose folder"},        // a folder is no file
        {u"gfx\\SHIP.TXT", "a loose ship"},                           // '\' and case in loose folders
        {u"Text\\Stored.TXT", "stored without compression\n"},        // stored entry, '\' for '/'
        {u"sounds/boom.wav", "RIFF....WAVE"},                         // entry stored in mixed case
        {u"SUB/Back.txt", "written with a backslash"},                // entry stored with '\'
        {u".\\text//stored.txt", "stored without compression\n"},     // "." and empty parts drop out
    };
    // One manager serves all the cases, so a fall-through to the archive must not upset the
    // lookups that come after it.
    FileManager manager;
    for (const Case &c : cases) {
        FileData data;
        ASSERT_EQ(manager.LoadFile(c.name, data), FILE_OK) << WideToNarrow(std::u16string(c.name));
        EXPECT_EQ(Text(data), c.expected);
        ASSERT_TRUE(data.loaded());
        // Two zero bytes follow the contents and are not counted in size(). They are enough to end
        // a string of 8-bit or of 16-bit characters.
        EXPECT_EQ(data.data()[data.size()], 0);
        EXPECT_EQ(data.data()[data.size() + 1], 0);
    }
}

TEST_F(FileManagerTest, ReadsTheWholeDeflatedEntry) {
    FileManager manager;
    FileData data;
    ASSERT_EQ(manager.LoadFile(u"TEXT\\DEFLATED.TXT", data), FILE_OK);
    // 6000 lines of 33 bytes.
    ASSERT_EQ(data.size(), 198000u);
    EXPECT_EQ(std::string(data.text(), 33), DeflatedLine(1));
    EXPECT_EQ(std::string(data.text() + 5999 * 33, 33), DeflatedLine(6000));
    // Equal lengths mean that no zero byte lies inside the text and that the terminator stands
    // right after it.
    EXPECT_EQ(std::strlen(data.text()), data.size());
}

TEST_F(FileManagerTest, NamesStayInsideTheProgramFolder) {
    // A file just outside the folder must not be reachable through "..".
    const auto outside = folder.Root().parent_path() / (folder.Root().filename().string() + "_outside.txt");
    folder.Write("../" + outside.filename().string(), "outside");
    // Without this check the test would pass for the wrong reason if the outside file had not been
    // written.
    ASSERT_TRUE(std::filesystem::exists(outside));
    const std::u16string escape = u"..\\" + NarrowToWide(outside.filename().string());
    const std::u16string absolute = NarrowToWide(outside.string());
    FileManager manager;
    // both.txt exists in both sources, so the names that end in it fail because of their form: a
    // leading separator, a drive letter or a ".." part. Even gfx\..\both.txt, which would lead
    // back inside the folder, is refused rather than simplified.
    for (const std::u16string &name : {escape, absolute, std::u16string(u"\\both.txt"),
                                       std::u16string(u"c:\\both.txt"), std::u16string(u"gfx\\..\\both.txt"),
                                       std::u16string(u""), std::u16string(u"missing.txt")}) {
        FileData data;
        EXPECT_EQ(manager.LoadFile(name, data), FILE_NOT_FOUND) << WideToNarrow(name);
        EXPECT_FALSE(data.loaded());
        EXPECT_EQ(manager.Open(name), nullptr);
    }
    // The file lies beside the program folder, not in it, so the test removes it itself.
    std::filesystem::remove(outside);
}

TEST_F(FileManagerTest, StreamsOfOneArchiveDoNotDisturbEachOther) {
    FileManager manager;
    FileStream *a = manager.Open(u"text\\deflated.txt");
    FileStream *b = manager.Open(u"TEXT/DEFLATED.TXT");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Index 1 is the archive. Both streams must come from it, or the test would not show that they
    // share one archive without harm.
    EXPECT_EQ(a->sourceIndex, 1);
    // The stream keeps the name as it was asked for, backslash included.
    EXPECT_EQ(a->name, u"text\\deflated.txt");
    EXPECT_EQ(a->size, 198000u);
    // A whole load from the same archive in between must not break either stream.
    FileData other;
    ASSERT_EQ(manager.LoadFile(u"text/stored.txt", other), FILE_OK);
    // Exactly one line with no room for a terminator, hence the explicit length of 33 wherever it
    // becomes a string.
    char line[33];
    for (int i = 1; i <= 6000; ++i) {
        ASSERT_EQ(manager.Read(a, line, 33), 33);
        ASSERT_EQ(std::string(line, 33), DeflatedLine(i));
        if (i % 2 == 0) {
            ASSERT_EQ(manager.Read(b, line, 33), 33);
            ASSERT_EQ(std::string(line, 33), DeflatedLine(i / 2));
        }
    }
    EXPECT_EQ(manager.Read(a, line, 33), 0);
    EXPECT_EQ(a->position, a->size);
    manager.Close(a);
    manager.Close(b);
}

TEST_F(FileManagerTest, ReadingPastTheEndReturnsZero) {
    FileManager manager;
    // The first name is a loose file and the second an archive entry, so both kinds of stream are
    // held to the same end-of-file behaviour. Each holds 12 bytes: the reads give 5, then 7 of the
    // 64 asked for, then 0.
    for (const char16_t *name : {u"gfx/ship.txt", u"sounds\\boom.wav"}) {
        FileStream *stream = manager.Open(name);
        ASSERT_NE(stream, nullptr);
        char buffer[64];
        EXPECT_EQ(manager.Read(stream, buffer, 5), 5);
        EXPECT_EQ(manager.Read(stream, buffer, 64), static_cast<int>(stream->size) - 5);
        EXPECT_EQ(manager.Read(stream, buffer, 64), 0);
        EXPECT_EQ(stream->position, stream->size);
        manager.Close(stream);
    }
}

TEST_F(FileManagerTest, BufferedReaderHandsOutTheStreamInOrder) {
    FileManager manager;
    FileData whole;
    ASSERT_EQ(manager.LoadFile(u"text\\deflated.txt", whole), FILE_OK);
    FileStream *stream = manager.Open(u"text\\deflated.txt");
    ASSERT_NE(stream, nullptr);
    BufferedReader reader(manager, stream, 8192);
    std::string read;
    char chunk[1024];
    // The request size changes each time: 1, 98, 195 and so on up to 777, then 97, 194 and
    // further. It never exceeds 776 + 97 = 873, so it fits the chunk, and the uneven sizes make
    // requests straddle refills of the 8192-byte buffer.
    for (int n = 1;; n = n % 777 + 97) {
        const int got = reader.Read(chunk, n);
        read.append(chunk, static_cast<size_t>(got));
        // A short count marks the end of the stream. If the data ends exactly with a full request,
        // the next read gives 0 and stops the loop.
        if (got < n) break;
    }
    EXPECT_EQ(read, Text(whole));
    EXPECT_EQ(reader.Read(chunk, 10), 0);
    manager.Close(stream);
}

TEST_F(FileManagerTest, BufferedReaderGoesThroughTheEngineManager) {
    SetEngineFileManager(std::make_unique<FileManager>());
    FileStream *stream = EngineFileManager()->Open(u"both.txt");
    ASSERT_NE(stream, nullptr);
    // This constructor takes no manager and reads through the engine's, which must therefore be
    // installed first. The 4-byte buffer is smaller than the 19-byte file, so the read below needs
    // several refills.
    BufferedReader reader(stream, 4);
    EXPECT_EQ(reader.Fill(), 4);
    char text[32] = {};
    // The four bytes that Fill fetched already are handed out first, so the count is the full 19.
    // The zeroed array then ends the text for the string comparison.
    EXPECT_EQ(reader.Read(text, 31), 19);
    EXPECT_STREQ(text, "from the loose file");
    EngineFileManager()->Close(stream);
    // The engine manager is global state; left installed, it would be seen by tests that expect
    // none.
    SetEngineFileManager(nullptr);
    EXPECT_EQ(EngineFileManager(), nullptr);
}

TEST_F(FileManagerTest, LooseFilesWorkWithoutTheArchive) {
    // Must come before the manager is made, since that is when the archive is mounted.
    std::filesystem::remove(folder.Root() / "data.zip");
    FileManager manager;
    FileData data;
    EXPECT_EQ(manager.LoadFile(u"both.txt", data), FILE_OK);
    EXPECT_EQ(manager.LoadFile(u"text/stored.txt", data), FILE_NOT_FOUND);
    // Found in the archive when there is one; here only the empty loose file is left, and that
    // counts as missing.
    EXPECT_EQ(manager.LoadFile(u"empty.txt", data), FILE_NOT_FOUND);
    // The source at index 1 is there even when its archive could not be opened, so callers need
    // not check for it. It answers each lookup with FILE_NOT_FOUND.
    auto *zip = static_cast<ZipFileSource *>(manager.Source(1));
    EXPECT_FALSE(zip->IsOpen());
    EXPECT_EQ(zip->LoadFile(u"text/stored.txt", data), FILE_NOT_FOUND);
}

TEST_F(FileManagerTest, ModeOneMountsTheLocalArchive) {
    std::filesystem::rename(folder.Root() / "data.zip", folder.Root() / "data_local.zip");
    DataZipFileSource zip;
    // Mode 0 looks for data.zip, which has just been renamed away.
    EXPECT_EQ(zip.Mount(0), FILE_CANNOT_OPEN);
    EXPECT_EQ(zip.Mount(1), FILE_OK);
    FileData data;
    EXPECT_EQ(zip.LoadFile(u"both.txt", data), FILE_OK);
    // A loose both.txt exists too, but the source is asked directly, so the manager's order of
    // preference plays no part.
    EXPECT_EQ(Text(data), "from the archive");
    EXPECT_EQ(zip.Unmount(), FILE_OK);
    EXPECT_EQ(zip.LoadFile(u"both.txt", data), FILE_NOT_FOUND);
}

// An empty file is missing from either source: loose, the archive's copy is taken instead;
// in the archive, with no loose copy, nothing loads.
TEST_F(FileManagerTest, AnEmptyFileIsMissingFromEitherSource) {
    FileManager manager;
    FileData data;
    ASSERT_EQ(manager.LoadFile(u"empty.txt", data), FILE_OK);
    EXPECT_EQ(Text(data), "the archive copy of an empty loose file");
    EXPECT_EQ(manager.LoadFile(u"zero.txt", data), FILE_NOT_FOUND);
    // data still held the text of the load before, so this also shows that a failed load clears
    // it.
    EXPECT_FALSE(data.loaded());
    // With an empty copy in each source, falling through from the loose one still finds nothing.
    folder.Write("zero.txt", "");
    EXPECT_EQ(manager.LoadFile(u"zero.txt", data), FILE_NOT_FOUND);
}

TEST_F(FileManagerTest, SourcesReportTheirResults) {
    DirFileSource loose;
    ZipFileSource zip;
    FileData data;
    FileStream *stream = nullptr;
    EXPECT_EQ(zip.LoadFile(u"both.txt", data), FILE_NOT_FOUND);  // no archive yet
    ASSERT_EQ(zip.OpenArchive(NarrowToWide((folder.Root() / "data.zip").string())), FILE_OK);
    // The loose source reports a missing, an empty and a folder name all as FILE_CANNOT_OPEN,
    // while the archive answers FILE_NOT_FOUND for a load. A caller that uses a source directly
    // must expect either code.
    EXPECT_EQ(loose.LoadFile(u"missing.txt", data), FILE_CANNOT_OPEN);
    EXPECT_EQ(loose.LoadFile(u"empty.txt", data), FILE_CANNOT_OPEN);
    EXPECT_EQ(loose.LoadFile(u"folder.txt", data), FILE_CANNOT_OPEN);
    EXPECT_EQ(loose.OpenStream(u"folder.txt", stream), FILE_CANNOT_OPEN);
    EXPECT_EQ(stream, nullptr);
    EXPECT_EQ(zip.LoadFile(u"missing.txt", data), FILE_NOT_FOUND);
    EXPECT_EQ(zip.LoadFile(u"zero.txt", data), FILE_NOT_FOUND);
    EXPECT_EQ(zip.OpenStream(u"missing.txt", stream), FILE_CANNOT_OPEN);
    // Saving to the archive reports success but creates no loose file.
    EXPECT_EQ(zip.SaveFile(u"new.txt", "x", 1), FILE_OK);
    EXPECT_FALSE(std::filesystem::exists(folder.Root() / "new.txt"));
    // A failed open also lets go of the archive opened before, so both.txt, which it contains, is
    // no longer found below.
    EXPECT_EQ(zip.OpenArchive(u"/nonexistent/archive.zip"), FILE_CANNOT_OPEN);
    EXPECT_EQ(zip.LoadFile(u"both.txt", data), FILE_NOT_FOUND);
}

TEST_F(FileManagerTest, APipeIsNoFileAndDoesNotBlock) {
    // Opening a pipe for reading waits for a writer: the source must not open it at all. The
    // writer below comes late only so that a source that does open it cannot hang the test.
    const std::string pipe = (folder.Root() / "Both.TXT").string();
    // The pipe takes the place of the loose file under the same name, so a lookup of both.txt in
    // any letter case meets it.
    std::filesystem::remove(pipe);
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::atomic<bool> done = false;
    std::thread late([&] {
        const auto from = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        for (; !done; std::this_thread::sleep_for(std::chrono::milliseconds(20))) {
            if (std::chrono::steady_clock::now() < from) continue;
            // Without O_NONBLOCK this open would itself wait for a reader. With it, the call fails
            // at once when nobody reads, and succeeds when a source is stuck in its open, which
            // frees it.
            const int fd = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) close(fd);
        }
    });
    DirFileSource loose;
    FileData data;
    FileStream *stream = nullptr;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(loose.LoadFile(u"both.txt", data), FILE_CANNOT_OPEN);
    EXPECT_EQ(loose.OpenStream(u"BOTH.TXT", stream), FILE_CANNOT_OPEN);
    // The limit of one second is below the three seconds before the first writer appears, so a
    // source that waited on the pipe fails here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    // Ends the writer's loop; the join below would otherwise never return.
    done = true;
    FileManager manager;
    ASSERT_EQ(manager.LoadFile(u"both.txt", data), FILE_OK);  // the archive's copy
    EXPECT_EQ(Text(data), "from the archive");
    late.join();
}

TEST_F(FileManagerTest, SaveFileReportsWhatHappened) {
    DirFileSource loose;
    EXPECT_EQ(loose.SaveFile(u"GFX\\saved.bin", "abc", 3), FILE_OK);  // folder found ignoring case
    // The file lands in the existing folder Gfx; no second folder spelled GFX is made.
    EXPECT_TRUE(std::filesystem::exists(folder.Root() / "Gfx" / "saved.bin"));
    FileData data;
    ASSERT_EQ(loose.LoadFile(u"gfx/SAVED.BIN", data), FILE_OK);
    EXPECT_EQ(Text(data), "abc");
    EXPECT_EQ(loose.SaveFile(u"both.txt", "new", 3), FILE_OK);  // replaces the file of any case
    ASSERT_EQ(loose.LoadFile(u"BOTH.TXT", data), FILE_OK);
    EXPECT_EQ(Text(data), "new");
    // Saving does not create missing folders.
    EXPECT_EQ(loose.SaveFile(u"nofolder\\x.bin", "abc", 3), FILE_CANNOT_OPEN);
    EXPECT_EQ(loose.SaveFile(u"..\\x.bin", "abc", 3), FILE_CANNOT_OPEN);
    // On Linux each write to /dev/full fails as if the disk were full. The link gives it a name
    // inside the program folder; systems without the device skip this check.
    if (std::filesystem::exists("/dev/full")) {
        std::filesystem::create_symlink("/dev/full", folder.Root() / "full.bin");
        EXPECT_EQ(loose.SaveFile(u"full.bin", "abc", 3), FILE_READ_ERROR);  // the write fails
    }
}

TEST(DamagedArchive, OnlyTheDamagedEntryFails) {
    ProgramFolderScope folder;
    folder.CopyFixture("damaged.zip", "data.zip");
    FileManager manager;
    auto *zip = static_cast<ZipFileSource *>(manager.Source(1));
    FileData data;
    // The source tells damage apart from absence. The manager does not: the same name gives
    // FILE_NOT_FOUND from it two lines on.
    EXPECT_EQ(zip->LoadFile(u"text\\deflated.txt", data), FILE_READ_ERROR);
    EXPECT_FALSE(data.loaded());
    EXPECT_EQ(manager.LoadFile(u"text\\deflated.txt", data), FILE_NOT_FOUND);
    // The rest of the archive still reads, before and after a damaged stream.
    EXPECT_EQ(manager.LoadFile(u"both.txt", data), FILE_OK);
    EXPECT_EQ(Text(data), "from the archive");
    // Opening succeeds, because the damage shows only when the data is read.
    FileStream *stream = manager.Open(u"text\\deflated.txt");
    ASSERT_NE(stream, nullptr);
    std::string buffer(4096, '\0');
    uint32_t total = 0;
    // Stops at the end or at an error, since either gives a count that is not positive. How much
    // arrives before the damage is left open; it must only stay within the entry's size and agree
    // with the stream's position.
    for (int got; (got = manager.Read(stream, buffer.data(), 4096)) > 0;) total += static_cast<uint32_t>(got);
    EXPECT_LE(total, stream->size);
    EXPECT_EQ(stream->position, total);
    manager.Close(stream);
    EXPECT_EQ(manager.LoadFile(u"sounds/boom.wav", data), FILE_OK);
}

TEST(Zip64Archive, SizesFromTheZip64FieldsAreRead) {
    // zip -fz writes every size into the Zip64 extra field and 0xFFFFFFFF in its place.
    ProgramFolderScope folder;
    folder.CopyFixture("zip64.zip", "data.zip");
    FileManager manager;
    FileData data;
    ASSERT_EQ(manager.Source(1)->LoadFile(u"text\\stored.txt", data), FILE_OK);
    EXPECT_EQ(Text(data), "stored without compression\n");
    ASSERT_EQ(manager.Source(1)->LoadFile(u"text\\deflated.txt", data), FILE_OK);
    ASSERT_EQ(data.size(), 198000u);
    EXPECT_EQ(std::string(data.text() + 5999 * 33, 33), DeflatedLine(6000));
    FileStream *stream = manager.Open(u"text/deflated.txt");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->size, 198000u);
    std::string read(200000, '\0');
    // One request larger than the entry returns all of it, and the count is the real size, not the
    // number asked for.
    EXPECT_EQ(manager.Read(stream, read.data(), 200000), 198000);
    EXPECT_EQ(read.substr(0, 198000), Text(data));
    manager.Close(stream);
}

TEST(Zip64Archive, ADamagedEntryStillFailsItsCheck) {
    ProgramFolderScope folder;
    std::ifstream in(testing_files::FixturePath("zip64.zip"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The entry is stored without compression, so its text can be found as it is in the archive's
    // bytes.
    const size_t at = bytes.find("stored without compression");
    ASSERT_NE(at, std::string::npos);
    // Changing one letter keeps all sizes and offsets valid, so only the entry's checksum can
    // reveal it.
    bytes[at] = 'S';
    folder.Write("data.zip", bytes);
    FileManager manager;
    FileData data;
    EXPECT_EQ(manager.Source(1)->LoadFile(u"text/stored.txt", data), FILE_READ_ERROR);
    EXPECT_FALSE(data.loaded());
    EXPECT_EQ(manager.Source(1)->LoadFile(u"text/deflated.txt", data), FILE_OK);
}

// A manager keeps the archive it mounted when the program folder moves, until it remounts.
TEST(FileManagers, RemountReadsTheArchiveOfTheCurrentProgramFolder) {
    // Gives the size of an entry, or 0 if it did not load. The two cannot be confused, because an
    // empty entry counts as missing. It asks source 1 directly so that loose files cannot answer.
    auto inArchive = [](FileManager &m, const char16_t *name) {
        FileData data;
        return m.Source(1)->LoadFile(name, data) == FILE_OK ? data.size() : 0;
    };
    ProgramFolderScope folder;
    folder.CopyFixture("data.zip", "first/data.zip");
    // This archive has no sounds/boom.wav, while both archives have text/deflated.txt. The first
    // name therefore tells which archive is mounted, and the second whether one is mounted at all.
    folder.CopyFixture("zip64.zip", "other/data.zip");
    std::filesystem::create_directories(folder.Root() / "bare");
    auto moveTo = [&](const char *sub) { platform::SetProgramFolder((folder.Root() / sub).string()); };

    moveTo("first");
    FileManager manager;
    ASSERT_GT(inArchive(manager, u"sounds/boom.wav"), 0u);
    moveTo("bare");
    EXPECT_GT(inArchive(manager, u"sounds/boom.wav"), 0u) << "the first folder's archive is still mounted";
    // The current folder has no archive, so remounting must also drop the old one instead of
    // keeping it as a fallback.
    manager.Remount();
    EXPECT_EQ(inArchive(manager, u"sounds/boom.wav"), 0u);
    FileData data;
    EXPECT_EQ(manager.LoadFile(u"sounds/boom.wav", data), FILE_NOT_FOUND);

    moveTo("other");
    manager.Remount();
    EXPECT_EQ(inArchive(manager, u"sounds/boom.wav"), 0u);
    EXPECT_EQ(inArchive(manager, u"text/deflated.txt"), 198000u);
}

// The models' manager lives until exit and follows the program folder set last.
TEST(FileManagers, TheStaticManagerReadsTheArchiveOfTheFolderSetLast) {
    auto inArchive = [](const char16_t *name) {
        FileData data;
        return StaticFileManager().Source(1)->LoadFile(name, data) == FILE_OK ? data.size() : 0;
    };
    ProgramFolderScope folder;
    folder.CopyFixture("data.zip", "first/data.zip");
    folder.CopyFixture("zip64.zip", "other/data.zip");
    std::filesystem::create_directories(folder.Root() / "bare");
    struct Step { const char *folder; size_t boom, deflated; };
    // The sizes expected after each move, 0 meaning not found. The bare folder shows that the old
    // archive is dropped, and the return to the first that a folder used before is mounted again.
    const Step steps[] = {{"first", 12, 198000}, {"bare", 0, 0}, {"other", 0, 198000}, {"first", 12, 198000}};
    for (const Step &step : steps) {
        SCOPED_TRACE(step.folder);
        // No Remount is called in this loop: asking for the static manager after the folder has
        // changed must be enough.
        platform::SetProgramFolder((folder.Root() / step.folder).string());
        EXPECT_EQ(inArchive(u"sounds/boom.wav"), step.boom);
        EXPECT_EQ(inArchive(u"text/deflated.txt"), step.deflated);
    }
    // Replaced in place, the archive is read once the manager is told.
    std::filesystem::copy_file(folder.Root() / "other/data.zip", folder.Root() / "first/data.zip",
                               std::filesystem::copy_options::overwrite_existing);
    // The folder's path is the same as before, so nothing but this call announces the new
    // contents. boom.wav then disappears, because the replacement archive lacks it.
    StaticFileManager().Remount();
    EXPECT_EQ(inArchive(u"sounds/boom.wav"), 0u);
}

TEST(FileManagers, StaticManagerIsMadeOnceAndEngineManagerIsInstalled) {
    EXPECT_EQ(&StaticFileManager(), &StaticFileManager());
    EXPECT_EQ(StaticFileManager().SourceCount(), 2);
    auto manager = std::make_unique<FileManager>();
    // Taken before the move, which leaves the unique_ptr empty. It serves only to compare
    // addresses while the engine holds the manager.
    FileManager *raw = manager.get();
    SetEngineFileManager(std::move(manager));
    EXPECT_EQ(EngineFileManager(), raw);
    SetEngineFileManager(nullptr);
    EXPECT_EQ(EngineFileManager(), nullptr);
}

}  // namespace
