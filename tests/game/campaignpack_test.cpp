/*
 * Checks how a campaign pack is built from definition text: numbered mission keys become an
 * ordered list, message lines become records, and texts that are too long are cut. Most tests
 * write the text by hand or with the mission writer, parse it into a DefFile, make a CampaignPack
 * from that and read its lists back. One test goes through the FileManager and a program folder
 * instead, which covers the path the pack is read from and the empty pack that results when the
 * file is gone.
 */
#include "game/campaignpack.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/files/deffile.h"
#include "engine/files/filemanager.h"
#include "lib/missionwriter.h"
#include "support/filefixture.h"

using namespace world;

namespace {

// The pack read from a definition text.
std::unique_ptr<CampaignPack> Pack(const std::string &text) {
    // The DefFile is gone when this returns, so the pack must have taken what it needs from it
    // during construction.
    engine::DefFile def;
    def.Parse(text);
    return std::make_unique<CampaignPack>(def);
}

}  // namespace

// Sixteen reaches two-digit numbers, where an order by text would put 10 before 2. The entry at
// index i must carry number i + 1.
TEST(CampaignPack, SixteenMissionKeysGiveSixteenEntriesInOrder) {
    std::vector<tools::CampaignMissionData> missions;
    for (int n = 1; n <= 16; ++n)
        missions.push_back({"Title " + std::to_string(n), "Text " + std::to_string(n),
                            "missions\\m" + std::to_string(n) + ".def"});
    auto pack = Pack((tools::WriteCampaignPack(missions, {})));
    EXPECT_EQ(pack->Name(), "Corsair Pack");
    ASSERT_EQ(pack->Missions().Count(), 16);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(pack->Missions()[i]->number, i + 1);
        EXPECT_EQ(pack->Missions()[i]->title, "Title " + std::to_string(i + 1));
        EXPECT_EQ(pack->Missions()[i]->text, "Text " + std::to_string(i + 1));
        EXPECT_EQ(pack->Missions()[i]->missionFile, "missions\\m" + std::to_string(i + 1) + ".def");
    }
    EXPECT_EQ(pack->Messages().Count(), 0);  // no "messages" section
}

TEST(CampaignPack, KeysAreTakenByNumberNotByPlace) {
    // Counted keys: 4. "mission3" is named otherwise and a key without a file makes nothing.
    auto pack = Pack(("[missions]\n"
                             "mission2 = \"B\", \"b\", \"b.def\"\n"
                             "mission1 = \"A\", \"a\", \"a.def\"\n"
                             "missionthree = \"C\", \"c\", \"c.def\"\n"
                             "mission4 = \"D\"\n"));
    // A comes first although its line is second, because its key is number 1. The unusable numbers
    // 3 and 4 leave no empty entries behind.
    ASSERT_EQ(pack->Missions().Count(), 2);
    EXPECT_EQ(pack->Missions()[0]->title, "A");
    EXPECT_EQ(pack->Missions()[1]->title, "B");
    EXPECT_EQ(pack->Missions()[1]->number, 2);
}

// Every long text has 600 characters, more than the largest limit of 511, so each size read back
// is that field's own limit. Cutting a text does not reject its entry.
TEST(CampaignPack, LongTextsAreCut) {
    const std::string longText(600, 'x');
    tools::CampaignMessageData message{7, longText, longText, longText, longText};
    auto pack = Pack((tools::WriteCampaignPack({{longText, longText, longText}}, {message, {8, "a", "", "", ""}})));
    ASSERT_EQ(pack->Missions().Count(), 1);
    EXPECT_EQ(pack->Missions()[0]->title.size(), 63u);
    EXPECT_EQ(pack->Missions()[0]->text.size(), 511u);
    EXPECT_EQ(pack->Missions()[0]->missionFile.size(), 127u);
    ASSERT_EQ(pack->Messages().Count(), 2);
    const PackMessage &m = *pack->Messages()[0];
    EXPECT_EQ(m.value, 7);
    EXPECT_EQ(m.first.size(), 63u);
    EXPECT_EQ(m.second.size(), 127u);
    EXPECT_EQ(m.third.size(), 31u);
    EXPECT_EQ(m.fourth.size(), 127u);
    // The short message after the long one must arrive unchanged.
    EXPECT_EQ(pack->Messages()[1]->value, 8);
    EXPECT_EQ(pack->Messages()[1]->first, "a");
}

// Message lines count whatever their key is called, so M and N both give an entry. Missing values
// leave empty texts, and a text where the number belongs gives 0 instead of dropping the line.
TEST(CampaignPack, ShortMessageLinesLeaveTextsEmpty) {
    auto pack = Pack(("[messages]\nM = 3, \"one\"\nN = \"no number\"\n[missions]\n"));
    ASSERT_EQ(pack->Messages().Count(), 2);
    EXPECT_EQ(pack->Messages()[0]->value, 3);
    EXPECT_EQ(pack->Messages()[0]->first, "one");
    EXPECT_EQ(pack->Messages()[0]->fourth, "");
    EXPECT_EQ(pack->Messages()[1]->value, 0);
    EXPECT_EQ(pack->Missions().Count(), 0);
}

// Positions start at 0, mission numbers at 1. With two missions, 2 and 1000 both clamp to index 1
// and -1 clamps to 0. An empty pack has no index to clamp to, so callers must expect null.
TEST(CampaignPack, PositionsClampToTheListAndAnEmptyPackStartsNothing) {
    auto pack = Pack((tools::WriteCampaignPack({{"A", "", "a.def"}, {"B", "", "b.def"}}, {})));
    const struct {
        int position;
        const char *title;
    } cases[] = {{0, "A"}, {1, "B"}, {2, "B"}, {1000, "B"}, {-1, "A"}};
    for (const auto &c : cases) {
        const MissionEntry *entry = pack->EntryAt(c.position);
        ASSERT_NE(entry, nullptr) << c.position;
        EXPECT_EQ(entry->title, c.title) << c.position;
    }
    auto empty = Pack("");
    EXPECT_EQ(empty->EntryAt(0), nullptr);
}

TEST(CampaignPack, ReadsThePackFileThroughTheFileManager) {
    testing_files::ProgramFolderScope folder;
    folder.Write("missions/corsairpack/corsairpack.def",
                 tools::WriteCampaignPack({{"One", "first", "m1.def"}}, {{1, "a", "b", "c", "d"}}));
    engine::FileManager files;
    CampaignPack pack(files);
    ASSERT_EQ(pack.Missions().Count(), 1);
    EXPECT_EQ(pack.Missions()[0]->missionFile, "m1.def");
    ASSERT_EQ(pack.Messages().Count(), 1);
    EXPECT_EQ(pack.Messages()[0]->fourth, "d");

    // Without the file (or without an engine file manager) the pack is empty.
    std::filesystem::remove(folder.Root() / "missions/corsairpack/corsairpack.def");
    // A new manager is used so that nothing the first one holds can stand in for the removed file.
    engine::FileManager again;
    EXPECT_EQ(CampaignPack(again).Missions().Count(), 0);
    EXPECT_EQ(CampaignPack().Missions().Count(), 0);
}

TEST(CampaignPack, GetTextCopiesOneValue) {
    auto pack = Pack((""));
    engine::DefFile def;
    // Index 1 has 300 characters and is cut to 255. Index 2 is a number, not a text, and reads as
    // an empty string just like a missing key, not as null.
    def.Parse("[s]\nk = \"a\", \"" + std::string(300, 'y') + "\", 5\n");
    EXPECT_STREQ(pack->GetText(def, "s", "k", 0), "a");
    EXPECT_EQ(std::string(pack->GetText(def, "s", "k", 1)), std::string(255, 'y'));
    EXPECT_STREQ(pack->GetText(def, "s", "k", 2), "");
    EXPECT_STREQ(pack->GetText(def, "s", "missing", 0), "");
}

TEST(CampaignPack, KeyNamesIgnoreCase) {
    std::string text = "[missions]\nMISSION1 = \"A\", \"\", \"a.def\"\n";
    // Titles and texts are empty here; naming a file is enough to make an entry.
    for (int n = 2; n <= 300; ++n) text += "Mission" + std::to_string(n) + " = \"\", \"\", \"m.def\"\n";
    auto pack = Pack(text);
    ASSERT_EQ(pack->Missions().Count(), 300);
    EXPECT_EQ(pack->Missions()[0]->title, "A");
    EXPECT_EQ(pack->Missions()[299]->number, 300);
}
