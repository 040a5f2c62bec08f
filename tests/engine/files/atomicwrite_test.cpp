/*
 * Tests the writer that returns a result object naming the step that failed. Successful writes are
 * judged by contents, permissions and the number of files in a temporary program folder. Failures
 * are provoked at two steps, creating the temporary file and renaming it over the target, and must
 * leave the folder as it was.
 */
#include "engine/files/atomicwrite.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/filefixture.h"

namespace {

namespace fs = std::filesystem;
using engine::AtomicWriteStep;
using engine::WriteFileAtomically;

std::string Read(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

int Entries(const fs::path &folder) {
    int n = 0;
    for ([[maybe_unused]] const auto &entry : fs::directory_iterator(folder)) ++n;
    return n;
}

TEST(AtomicWrite, CreatesAndReplacesKeepingThePermissions) {
    testing_files::ProgramFolderScope folder;
    const fs::path path = folder.Root() / "file.txt";
    ASSERT_TRUE(WriteFileAtomically(path.string(), "first").Ok());
    EXPECT_EQ(Read(path), "first");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // A file that did not exist before gets mode 0644; an existing one keeps its own, as the 0600
    // below shows.
    EXPECT_EQ(st.st_mode & 0777, 0644u);

    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    // The length is given because a plain literal would end at the zero byte: 4 + 1 + 4 = 9 bytes
    // must arrive.
    ASSERT_TRUE(WriteFileAtomically(path.string(), std::string("with\0zero", 9)).Ok());
    EXPECT_EQ(Read(path), std::string("with\0zero", 9));
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_TRUE(WriteFileAtomically(path.string(), "").Ok());
    EXPECT_EQ(fs::file_size(path), 0u);
    EXPECT_EQ(Entries(folder.Root()), 1);  // no temporary left
}

TEST(AtomicWrite, FailuresNameTheStepAndLeaveNothingBehind) {
    testing_files::ProgramFolderScope folder;
    // A folder in the way: the rename over it fails, the folder stays as it was.
    fs::create_directories(folder.Root() / "taken" / "inside");
    const engine::AtomicWriteResult renamed = WriteFileAtomically((folder.Root() / "taken").string(), "x");
    // By this step the temporary file already exists, so the failure path also has to remove it;
    // the entry count below shows that only "taken" is left.
    EXPECT_EQ(renamed.failed, AtomicWriteStep::RENAME);
    EXPECT_NE(renamed.error, 0);
    // A search with rfind from position 0 can only match at the start, so this tests the prefix
    // and leaves the system's error text open.
    EXPECT_EQ(renamed.Describe().rfind("rename: ", 0), 0u) << renamed.Describe();
    EXPECT_TRUE(fs::is_directory(folder.Root() / "taken" / "inside"));
    EXPECT_EQ(Entries(folder.Root()), 1);

    // No such folder: the temporary cannot be made.
    const engine::AtomicWriteResult created = WriteFileAtomically((folder.Root() / "none" / "f").string(), "x");
    EXPECT_EQ(created.failed, AtomicWriteStep::CREATE);
    EXPECT_EQ(created.Describe().rfind("create: ", 0), 0u) << created.Describe();
    // A default result stands for success and has no description.
    EXPECT_EQ(engine::AtomicWriteResult{}.Describe(), "");
}

}  // namespace
