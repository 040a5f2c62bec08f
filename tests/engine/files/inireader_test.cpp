/*
 * Checks typed lookups in INI files, written to a temporary program folder, and the markers that
 * failed lookups give. The fixture supplies a settings file and a global file manager; each test
 * then loads a file, selects a section and reads by occurrence, key and value position.
 */
#include "engine/files/inireader.h"

#include <gtest/gtest.h>

#include "support/filefixture.h"
#include "engine/files/filemanager.h"

using namespace engine;

namespace {

class IniReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder.Write("gamesettings.ini",
                     "[SETTINGS]\nSoundVolume = 200\nName = \"Ace\"\nMode = HARD\n"
                     "[PILOTS]\nPilot = \"One\", 10, 11\nPilot = \"Two\", 20, 21\n");
        SetEngineFileManager(std::make_unique<FileManager>());
    }
    // The folder member is destroyed only after this runs, so the manager is unset while the
    // folder still exists.
    void TearDown() override { SetEngineFileManager(nullptr); }
    testing_files::ProgramFolderScope folder;
};

TEST_F(IniReaderTest, MissingValuesGiveTheMarkers) {
    IniReader ini;
    EXPECT_EQ(ini.GetInt(0, "SoundVolume", 0), -9999);  // nothing selected yet
    EXPECT_STREQ(ini.GetString(0, "Name", 0), "");
    // Lets the bare word HARD in the file read as the integer 3 below.
    ini.DefineConstant("HARD", 3);
    ini.Load("gamesettings.ini");
    EXPECT_EQ(ini.SelectSection("nowhere"), 0);
    EXPECT_EQ(ini.Occurrences(), 0);
    EXPECT_EQ(ini.GetInt(0, "SoundVolume", 0), -9999);
    ASSERT_EQ(ini.SelectSection("settings"), 1);
    EXPECT_EQ(ini.GetInt(0, "soundvolume", 0), 200);
    EXPECT_EQ(ini.GetInt(0, "Mode", 0), 3);
    EXPECT_EQ(ini.GetInt(0, "Name", 0), -9999);        // a string is no integer
    EXPECT_EQ(ini.GetInt(1, "SoundVolume", 0), -9999);  // no such occurrence
    EXPECT_EQ(ini.GetInt(0, "SoundVolume", 1), -9999);  // no such value
    EXPECT_STREQ(ini.GetString(0, "NAME", 0), "Ace");
    // The string marker tells the causes apart: "-9999" for a value of the wrong type, empty for a
    // missing key. GetWString gives empty for both.
    EXPECT_STREQ(ini.GetString(0, "SoundVolume", 0), "-9999");  // an integer is no string
    EXPECT_STREQ(ini.GetString(0, "Missing", 0), "");
    EXPECT_EQ(ini.GetWString(0, "Name", 0), u"Ace");
    EXPECT_EQ(ini.GetWString(0, "SoundVolume", 0), u"");
    EXPECT_EQ(ini.GetWString(0, "Missing", 0), u"");
}

TEST_F(IniReaderTest, ReadsARecordTable) {
    IniReader ini;
    ini.Load("GAMESETTINGS.INI");
    ASSERT_EQ(ini.SelectSection("PILOTS"), 1);
    ASSERT_EQ(ini.Occurrences(), 2);
    EXPECT_STREQ(ini.GetString(1, "Pilot", 0), "Two");
    // Occurrence 1 is the second Pilot line and value 2 its third entry, hence 21.
    EXPECT_EQ(ini.GetInt(1, "Pilot", 2), 21);
    // Reset drops the loaded sections as well as the selection, so selecting PILOTS again fails.
    ini.Reset();
    EXPECT_EQ(ini.Occurrences(), 0);
    EXPECT_EQ(ini.GetInt(1, "Pilot", 2), -9999);
    EXPECT_EQ(ini.SelectSection("PILOTS"), 0);
}

TEST_F(IniReaderTest, AMissingFileGivesMarkersEverywhere) {
    IniReader ini;
    ini.Load("missing.ini");
    EXPECT_EQ(ini.SelectSection("SETTINGS"), 0);
    EXPECT_EQ(ini.GetInt(0, "SoundVolume", 0), -9999);
}

TEST_F(IniReaderTest, LongTextsAreCutTo255Characters) {
    folder.Write("long.ini", "[S]\nT = \"" + std::string(300, 'x') + "\"\n");
    IniReader ini;
    ini.Load("long.ini");
    ini.SelectSection("S");
    // Only the wide getter cuts: 300 characters become 255 here, while GetString still returns all
    // 300.
    EXPECT_EQ(ini.GetWString(0, "T", 0), std::u16string(255, u'x'));
    EXPECT_EQ(std::string(ini.GetString(0, "T", 0)).size(), 300u);
}

}  // namespace
