/*
 * Checks that a file is either replaced as a whole or left alone. Each test works in a private
 * folder, calls the writer with a path, a pointer and a byte count, and then inspects both the
 * target and the number of folder entries. Counting entries matters because the contents alone
 * would not reveal a temporary file that was left behind.
 */
#include "engine/files/atomicfile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("atomicfile_" + std::to_string(getpid()));
        // Process numbers are reused, so a folder from an earlier, interrupted run is cleared
        // first.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Everything in the folder, so a temporary file left behind shows.
    size_t Entries() const { return static_cast<size_t>(std::distance(fs::directory_iterator(dir), {})); }

    fs::path dir;
};

TEST_F(AtomicFileTest, CreatesOrReplacesARegularFileKeepingItsPermissions) {
    const fs::path file = dir / "cache.dat";
    ASSERT_TRUE(engine::WriteFileAtomically(file.string(), "first", 5));
    EXPECT_EQ(Read(file), "first");

    ASSERT_EQ(chmod(file.c_str(), 0600), 0);
    ASSERT_TRUE(engine::WriteFileAtomically(file.string(), "second!", 7));
    EXPECT_EQ(Read(file), "second!");
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    // The new contents arrive in a new file, so the old mode 0600 has to be carried over to it.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A null pointer is accepted together with size 0 and leaves an empty file.
    ASSERT_TRUE(engine::WriteFileAtomically(file.string(), nullptr, 0));
    EXPECT_EQ(fs::file_size(file), 0u);
    EXPECT_EQ(Entries(), 1u);
}

// A reader that opened the old file keeps reading the old contents: the new file takes the
// name, the old one is never rewritten in place.
TEST_F(AtomicFileTest, AnOpenReaderKeepsTheOldContents) {
    const fs::path file = dir / "settings.ini";
    std::ofstream(file) << "old contents";
    // Opened before the write but read only after it, so the old text must still be reachable
    // through the open handle.
    std::ifstream reader(file, std::ios::binary);
    ASSERT_TRUE(engine::WriteFileAtomically(file.string(), "new", 3));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(reader), {}), "old contents");
    EXPECT_EQ(Read(file), "new");
}

TEST_F(AtomicFileTest, LeavesEverythingButARegularFileAlone) {
    const fs::path victim = dir / "victim";
    std::ofstream(victim) << "keep me";
    fs::create_symlink(victim, dir / "link");
    // A link to nothing must not be followed either, since that would create the file "nowhere".
    fs::create_symlink(dir / "nowhere", dir / "dangling");
    fs::create_directory(dir / "folder");
    // Opening a pipe for writing normally waits for a reader, so the writer has to refuse it
    // without getting stuck.
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    const size_t before = Entries();

    // The last two names cover a parent folder that does not exist and a path ending in a slash.
    for (const char *name : {"link", "dangling", "folder", "pipe", "missing/file", "folder/"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(engine::WriteFileAtomically((dir / name).string(), "overwritten", 11));
    }
    EXPECT_FALSE(engine::WriteFileAtomically("", "x", 1));
    EXPECT_EQ(Read(victim), "keep me");
    EXPECT_TRUE(fs::is_symlink(dir / "link"));
    EXPECT_TRUE(fs::is_symlink(dir / "dangling"));
    EXPECT_FALSE(fs::exists(dir / "nowhere"));
    // Entries() does not look into subfolders, so a temporary file inside this one needs its own
    // check.
    EXPECT_TRUE(fs::is_empty(dir / "folder"));
    EXPECT_EQ(Entries(), before);
}

}  // namespace
