/*
 * Checks the program folder's form: it ends in a slash, which is added when missing.
 */
#include "platform/programfolder.h"

#include <gtest/gtest.h>

TEST(ProgramFolder, IsTheExecutablesFolderAndCanBeReplaced) {
    const std::string original = platform::ProgramFolder();
    ASSERT_FALSE(original.empty());
    EXPECT_EQ(original.back(), '/');
    EXPECT_NE(original.find("tests/"), std::string::npos);

    platform::SetProgramFolder("/tmp/somewhere");
    EXPECT_EQ(platform::ProgramFolder(), "/tmp/somewhere/");
    // The setting is global to the process, so the original goes back.
    platform::SetProgramFolder(original);
    EXPECT_EQ(platform::ProgramFolder(), original);
}
