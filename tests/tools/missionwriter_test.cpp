/*
 * Writes each kind of mission file with the tools' writers and reads the text back with the
 * engine's DefFile, so the checks are on what a reader finds and not on the layout of the text.
 * Parsed holds the DefFile for one text, and the tests look values up by section, occurrence, key
 * and index. Constants that a file uses by name have to be defined before it is parsed, so Parsed
 * does that first.
 */
#include "lib/missionwriter.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/files/deffile.h"

using namespace engine;
using namespace tools;

namespace {

struct Parsed {
    explicit Parsed(const std::string &text, bool weaponConstants = false) {
        // EXPECT and not ASSERT, because a fatal assertion returns from its function and cannot be
        // used in a constructor.
        EXPECT_FALSE(text.empty());
        def.DefineConstant("FIREMODE2", 2);
        // Needed only for the weapon system file. HIT and EMP get different values so that a test
        // can tell which of them was written.
        if (weaponConstants) {
            def.DefineConstant("HIT", 1);
            def.DefineConstant("EMP", 2);
            def.DefineConstant("TRUE", 1);
            def.DefineConstant("FALSE", 0);
        }
        def.Parse(text);
    }
    // The argument order differs from that of DefFile's getters: here the section comes first and
    // the index before the occurrence, while GetString and GetInt take default, key, section,
    // occurrence, index.
    const DefValue *Value(const char *section, const char *key, int index, int occurrence = 0) const {
        return def.FindValue(section, occurrence, key, index);
    }
    DefFile def;
};

}  // namespace

TEST(MissionWriter, MissionFileReadsBack) {
    MissionFileData m;
    m.templateFiles = {"t\\a.def", "t\\b.def"};
    MissionArrival arrival;
    arrival.name = "ThePlayer";
    arrival.group = "Blue";
    arrival.position[0] = 1.5;
    arrival.position[1] = -2;
    arrival.position[2] = 300;
    arrival.forward[0] = 0.6;
    arrival.forward[2] = 0.8;
    m.arrival = arrival;
    m.script = "s.nbc";
    m.selectableUnits = {"A", "B"};
    m.selectableShips = {"Ship"};
    m.defaultUnits = {2, 1, 0};
    m.music = "music\\x.xm";
    m.weaponSystem = "w.def";
    m.background = "b.def";
    // A key without values, to see that it is still written and found again.
    m.extraSettings = {{"Extra", {}}};
    std::string error;
    const Parsed p(WriteMissionFile(m, &error));
    EXPECT_EQ(error, "");

    // "$$Templates": one line per file, in order.
    EXPECT_STREQ(p.def.GetString("", "File", "$$Templates", 0, 0), "t\\a.def");
    // The repeated "File" key is told apart by its occurrence: 0 is the first line, 1 the second.
    EXPECT_STREQ(p.def.GetString("", "File", "$$Templates", 1, 0), "t\\b.def");
    // "Arrival": two texts, an unread value and nine numbers.
    EXPECT_STREQ(p.def.GetString("", "Arrival", "$$Settings", 0, 0), "ThePlayer");
    EXPECT_STREQ(p.def.GetString("", "Arrival", "$$Settings", 0, 1), "Blue");
    // Position, forward and a third vector. The last three numbers and the 0 in the middle of
    // forward are not set above, so they come from MissionArrival's defaults.
    const double numbers[9] = {1.5, -2, 300, 0.6, 0, 0.8, 0, -1, 0};
    for (int i = 0; i < 9; ++i) {
        // The numbers start at index 3, after the two texts at 0 and 1 and the unread value at 2.
        const DefValue *v = p.Value("$$Settings", "Arrival", 3 + i);
        ASSERT_NE(v, nullptr) << i;
        EXPECT_EQ(v->type, DEF_NUMBER) << i;
        // The tolerance of 1/65536 leaves room for fractions such as 0.6, which may not come back
        // exactly.
        EXPECT_NEAR(v->number, numbers[i], 1.0 / 65536) << i;
    }
    EXPECT_STREQ(p.def.GetString("", "Script", "$$Settings", 0, 0), "s.nbc");
    EXPECT_STREQ(p.def.GetString("", "SelectableUnits", "$$Settings", 0, 1), "B");
    EXPECT_STREQ(p.def.GetString("", "SelectableShips", "$$Settings", 0, 0), "Ship");
    EXPECT_EQ(p.def.GetInt(-1, "DefaultUnits", "$$Settings", 0, 0), 2);
    // The default of -1 matters here: with a default of 0, a missing value would look like the
    // expected 0.
    EXPECT_EQ(p.def.GetInt(-1, "DefaultUnits", "$$Settings", 0, 2), 0);
    EXPECT_STREQ(p.def.GetString("", "WeaponSystem", "$$Settings", 0, 0), "w.def");
    EXPECT_STREQ(p.def.GetString("", "Background", "$$Settings", 0, 0), "b.def");
    EXPECT_STREQ(p.def.GetString("", "Music", "$$Settings", 0, 0), "music\\x.xm");
    ASSERT_NE(p.def.FindKey("$$Settings", 0, "Extra"), nullptr);
    EXPECT_TRUE(p.def.FindKey("$$Settings", 0, "Extra")->values.empty());

    // Optional keys stay out when not given.
    const Parsed bare(WriteMissionFile(MissionFileData{}));
    // A default MissionFileData leaves out the whole key, and the whole section for the templates,
    // instead of writing them without values.
    EXPECT_EQ(bare.def.FindKey("$$Settings", 0, "Arrival"), nullptr);
    EXPECT_EQ(bare.def.FindKey("$$Settings", 0, "Script"), nullptr);
    EXPECT_EQ(bare.def.FindSection("$$Templates"), nullptr);
}

// The hangar reads each offered ship's section: "Bay" in occurrences 0 to 2, "phase" in 0.
TEST(MissionWriter, ShipSectionsHoldThreeBaysAndAPhase) {
    MissionFileData m;
    m.selectableShips = {"Player_A", "Player_B"};
    m.ships = {{"Player_A", {3, 1, 0}, 1}, {"Player_B", {2, 2, 4}, 0}};
    std::string error;
    const Parsed p(WriteMissionFile(m, &error));
    EXPECT_EQ(error, "");
    const struct {
        const char *ship;
        int bays[3];
        int phase;
    } cases[] = {{"Player_A", {3, 1, 0}, 1}, {"Player_B", {2, 2, 4}, 0}};
    // The three bays are three lines with the same key, so bay k is occurrence k with a single
    // value at index 0. Occurrence 3 has to give the default -1, which shows that no fourth line
    // was written.
    for (const auto &c : cases) {
        for (int k = 0; k < 3; ++k) EXPECT_EQ(p.def.GetInt(-1, "Bay", c.ship, k, 0), c.bays[k]) << c.ship << k;
        EXPECT_EQ(p.def.GetInt(-1, "phase", c.ship, 0, 0), c.phase) << c.ship;
        EXPECT_EQ(p.def.GetInt(-1, "Bay", c.ship, 3, 0), -1) << c.ship;
    }
    EXPECT_STREQ(p.def.GetString("", "SelectableShips", "$$Settings", 0, 1), "Player_B");
}

TEST(MissionWriter, TemplateHeadersNameTheirParents) {
    // The first template has a class and no parents, the second has parents and no class. The
    // quotes in the second one's name test the escaping.
    const std::vector<TemplateData> templates = {
        {"Fighter", {}, "KXFighter", {{"MaxSpeed", {DefItem::Number(2)}}, {"FireMode", {DefItem::Flags("FIREMODE2")}}}},
        {"Wing", {"Fighter", "Red"}, "", {{"Shield", {DefItem::Int(50)}}, {"Name", {DefItem::Text("W \"1\"")}}}},
    };
    const Parsed p(WriteTemplateFile(templates));
    ASSERT_EQ(p.def.Sections().size(), 2u);
    EXPECT_EQ(p.def.Sections()[0]->name, "Fighter");
    // The parents are part of the section name as DefFile keeps it: a colon after the template's
    // own name, commas between the parents. Lookups have to use the whole text, as
    // "Wing:Fighter,Red" below.
    EXPECT_EQ(p.def.Sections()[1]->name, "Wing:Fighter,Red");
    EXPECT_STREQ(p.def.GetString("", "Class", "Fighter", 0, 0), "KXFighter");
    EXPECT_EQ(p.Value("Fighter", "MaxSpeed", 0)->number, 2.0);
    // The flag is written by name and read as a number: FIREMODE2 is 2 because Parsed defined it
    // so.
    EXPECT_EQ(p.def.GetInt(0, "FireMode", "Fighter", 0, 0), 2);
    EXPECT_EQ(p.def.FindKey("Wing:Fighter,Red", 0, "Class"), nullptr);
    EXPECT_EQ(p.def.GetInt(0, "Shield", "Wing:Fighter,Red", 0, 0), 50);
    EXPECT_STREQ(p.def.GetString("", "Name", "Wing:Fighter,Red", 0, 0), "W \"1\"");
    // Keys keep their order in the section.
    const DefOccurrence *wing = p.def.FindSection("Wing:Fighter,Red")->GetOccurrence(0);
    // Exactly two keys: the empty class adds none.
    ASSERT_EQ(wing->keys.size(), 2u);
    EXPECT_EQ(wing->keys[0]->name, "Shield");

    // A template with nothing of its own still makes its section.
    const Parsed bare(WriteTemplateFile({{"Pair", {"A", "B"}, "", {}}}));
    ASSERT_NE(bare.def.FindSection("Pair:A,B"), nullptr);
    EXPECT_EQ(bare.def.FindValue("Pair:A,B", 0, "Class", 0), nullptr);

    std::string error;
    // A name with a closing bracket is refused as a whole: the writer returns empty text and puts
    // the reason into the error.
    EXPECT_EQ(WriteTemplateFile({{"Bad]", {}, "", {}}}, &error), "");
    EXPECT_NE(error, "");
}

TEST(MissionWriter, WeaponSystemUsesTheFilesConstants) {
    WeaponSystemData w;
    w.missiles.push_back({"M", 1, 8, "Missile", {2, 3, 4}, true});
    w.missiles.push_back({"N", 5, 6, "SMARTBOMB", {7, 8, 9}, false});
    w.lasers.push_back({"lasergun", 10, false, 11, 12, 0x040404, 13, 14, "a.wav"});
    w.lasers.push_back({"E", 15, true, 16, 17, -1, 18, 19, ""});
    const Parsed p(WriteWeaponSystemFile(w), true);
    // Index 2 holds the template's text, so its 0 is only a filler that the loop skips. The last
    // value is the flag, with true read as 1. The default -9 is none of the expected values, so a
    // missing number fails.
    const int32_t m[7] = {1, 8, 0, 2, 3, 4, 1};
    for (int i = 0; i < 7; ++i) {
        if (i == 2) continue;  // the template text
        EXPECT_EQ(p.def.GetInt(-9, "M", "missiles", 0, i), m[i]) << i;
    }
    EXPECT_STREQ(p.def.GetString("", "M", "missiles", 0, 2), "Missile");
    EXPECT_EQ(p.def.GetInt(-9, "N", "missiles", 0, 6), 0);
    // The values at 0 and 2 are not plain copies of the input: index 0 reads 0, and index 2 holds
    // the flag as a constant, 1 (HIT) for false and 2 (EMP) for true, as the laser "E" shows
    // below.
    const int32_t l[8] = {0, 10, 1, 11, 12, 0x040404, 13, 14};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(p.def.GetInt(-9, "lasergun", "lasers", 0, i), l[i]) << i;
    EXPECT_STREQ(p.def.GetString("", "lasergun", "lasers", 0, 8), "a.wav");
    EXPECT_EQ(p.def.GetInt(-9, "E", "lasers", 0, 2), 2);
    // The colour -1 has to survive as a negative number.
    EXPECT_EQ(p.def.GetInt(-9, "E", "lasers", 0, 5), -1);
    EXPECT_STREQ(p.def.GetString("x", "E", "lasers", 0, 8), "");
}

TEST(MissionWriter, BackgroundSectionsHoldStarsAndSprites) {
    // A sprite becomes a key under its own name, with the picture's path at index 0 and its four
    // numbers at 1 to 4, so -2 is found at index 2. The second background has no stars, seed or
    // sprites.
    const Parsed p(WriteBackgroundFile({{"Sky", 300, 9, {{"Neb", "gfx\\n.bmp", 1, -2, 3, 4}}}, {"Empty", {}, {}, {}}}));
    EXPECT_EQ(p.def.GetInt(0, "StarNum", "Sky", 0, 0), 300);
    EXPECT_EQ(p.def.GetInt(0, "StarSeed", "Sky", 0, 0), 9);
    EXPECT_STREQ(p.def.GetString("", "Neb", "Sky", 0, 0), "gfx\\n.bmp");
    EXPECT_EQ(p.def.GetInt(0, "Neb", "Sky", 0, 2), -2);
    EXPECT_EQ(p.def.GetInt(0, "Neb", "Sky", 0, 4), 4);
    EXPECT_EQ(p.def.FindSection("Empty"), nullptr);  // a header alone makes no section
}

TEST(MissionWriter, CampaignPackNumbersItsMissionKeys) {
    const Parsed p(WriteCampaignPack({{"A", "a", "a.def"}, {"B", "b\nc", "b.def"}},
                                     {{4, "1", "2", "3", "4"}, {5, "x", "", "", ""}}));
    // Numbering starts at 1, so the first entry is "mission1". The line break inside the second
    // entry's text has to come back unchanged.
    EXPECT_STREQ(p.def.GetString("", "mission1", "missions", 0, 0), "A");
    EXPECT_STREQ(p.def.GetString("", "mission2", "missions", 0, 1), "b\nc");
    EXPECT_STREQ(p.def.GetString("", "mission2", "missions", 0, 2), "b.def");
    // Message lines share their key: each lands in the next occurrence.
    EXPECT_EQ(p.def.GetInt(0, "Message", "messages", 0, 0), 4);
    EXPECT_EQ(p.def.GetInt(0, "Message", "messages", 1, 0), 5);
    // The message's number takes index 0 and its four texts take 1 to 4.
    EXPECT_STREQ(p.def.GetString("", "Message", "messages", 0, 4), "4");
}
