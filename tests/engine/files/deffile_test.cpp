#include "engine/files/deffile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/filefixture.h"
#include "engine/files/filemanager.h"

using namespace engine;

namespace {

// What a parsed value should be: its type and its integer, number or text.
struct Expected {
    uint8_t type;
    int32_t integer = 0;
    double number = 0.0;
    std::string text;
};
Expected I(int32_t v) { return {DEF_INT, v, 0.0, ""}; }
Expected N(double v) { return {DEF_NUMBER, 0, v, ""}; }
Expected S(std::string v) { return {DEF_STRING, 0, 0.0, std::move(v)}; }

void ExpectValues(const DefKey *key, const std::vector<Expected> &expected, const std::string &line) {
    ASSERT_NE(key, nullptr) << line;
    ASSERT_EQ(key->values.size(), expected.size()) << line;
    for (size_t i = 0; i < expected.size(); ++i) {
        const DefValue &v = key->values[i];
        EXPECT_EQ(v.index, i) << line;
        EXPECT_EQ(v.type, expected[i].type) << line << " value " << i;
        if (expected[i].type == DEF_INT) {
            EXPECT_EQ(v.integer, expected[i].integer) << line << " value " << i;
        } else if (expected[i].type == DEF_NUMBER) {
            EXPECT_DOUBLE_EQ(v.number, expected[i].number) << line << " value " << i;
        } else {
            EXPECT_EQ(v.text, expected[i].text) << line << " value " << i;
        }
    }
}

TEST(DefFileParse, EveryValueForm) {
    struct Case {
        const char *line;
        std::vector<Expected> values;
    };
    const Case cases[] = {
        {"K = 1, 0x1F, #ff, 'c', _1.5, \"x\\ny\", RED|BLUE, ?",
         {I(1), I(31), I(255), I(99), N(1.5), S("x\ny"), I(0x11), I(0)}},
        {"K = 3.7", {I(3)}},                                // no underscore: an integer
        {"K = -12, --5, 5-3", {I(-12), I(0), I(5)}},        // read as "%d" reads
        {"K = 4294967295, 0xFFFFFFFF, 0x, 0x0x1F", {I(-1), I(-1), I(0), I(31)}},
        {"K = #, #1#2, #00FF00", {I(0), I(1), I(0xFF00)}},
        {"K = 0X1F", {I(0)}},                               // only a lower-case x makes hex
        {"K = '\xE9', ',', 5", {I(-23), I(','), I(5)}},     // a signed byte; three characters used
        {"K = '", {I(0)}},                                  // the line ends after the apostrophe
        {"K = 'a", {I('a')}},
        {"K = _-0.25, _12, _, _1.5.25, _0.000016", {N(-0.25), N(12.0), N(0.0), N(15.25), N(1.0 / 65536)}},
        {"K = \"a,b\", 5", {S("a,b"), I(5)}},               // a comma in quotes is text
        {"K = \"q\\\"x\\\\y\\tz\"", {S("q\"x\\y\\tz")}},   // only \n, \\ and \" are escapes
        {"K = \"ends at the line, 5", {S("ends at the line, 5")}},
        {"K = \"trailing\\", {S("trailing\\")}},
        {"K = 5 ; old, 7", {I(5), I(7)}},                   // a comment that holds a comma
        {"K = 5 ; old", {I(5)}},
        {"K = 1,,2", {I(1), I(0), I(2)}},
        {"K =", {I(0)}},
        {"K = RED BLUE | GREEN, UNKNOWN, RED|", {I(0x111), I(0), I(1)}},
        {"K = R2_D2", {I(7)}},
        {"K = \t  42 trailing words, +1", {I(42), I(0)}},
        {"K = \"\"", {S("")}},
    };
    for (const Case &c : cases) {
        DefFile file;
        file.DefineConstant("RED", 0x1);
        file.DefineConstant("BLUE", 0x10);
        file.DefineConstant("GREEN", 0x100);
        file.DefineConstant("R2_D2", 7);
        file.Parse(c.line);
        ExpectValues(file.FindKey(nullptr, 0, "k"), c.values, c.line);
    }
}

TEST(DefFileParse, KeysAndHeaders) {
    DefFile file;
    file.Parse(
        "before = 1\n"
        "; comment = 9\n"
        "[Empty]\n"
        "[Weapons\n"
        "  Lead = 2\n"
        "Tabbed \t = 3\n"
        "no equals sign here\n"
        "[]\n"
        "after = 4\n"
        "[weapons]\n"
        "Later = 5\n");
    EXPECT_EQ(file.GetInt(-1, "before", nullptr, 0, 0), 1);
    EXPECT_EQ(file.GetInt(-1, "after", "", 0, 0), 4);        // "[]" returns to the unnamed section
    EXPECT_EQ(file.FindSection("Empty"), nullptr);           // a header alone creates nothing
    EXPECT_EQ(file.FindSection("comment"), nullptr);
    EXPECT_EQ(file.GetInt(-1, "  Lead", "WEAPONS", 0, 0), 2);  // leading spaces belong to the key
    EXPECT_EQ(file.GetInt(-1, "Lead", "WEAPONS", 0, 0), -1);
    EXPECT_EQ(file.GetInt(-1, "tabbed", "weapons", 0, 0), 3);
    EXPECT_EQ(file.GetInt(-1, "later", "Weapons", 0, 0), 5);  // a later header continues the section
    ASSERT_EQ(file.Sections().size(), 2u);
    EXPECT_FALSE(file.Sections()[0]->named);
    EXPECT_EQ(file.Sections()[1]->name, "Weapons");
}

TEST(DefFileParse, RepeatedKeysFillOccurrences) {
    DefFile file;
    file.Parse(
        "[Mail]\n"
        "From = \"a\"\nTo = \"b\"\nSubject = \"c\"\n"
        "From = \"d\"\nTo = \"e\"\nSubject = \"f\"\n"
        "[PILOTS]\nPilot = 1\nPilot = 2\n"
        "[Other]\nPilot = 9\n"
        "[pilots]\nPilot = 3\n"
        "Empty = ; nothing\nEmpty = 6\nEmpty = 7\n");
    EXPECT_STREQ(file.GetString("", "Subject", "Mail", 1, 0), "f");
    EXPECT_STREQ(file.GetString("", "to", "mail", 0, 0), "b");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(file.GetInt(-1, "Pilot", "PILOTS", i, 0), i + 1);
    EXPECT_EQ(file.GetInt(-1, "Pilot", "Other", 0, 0), 9);
    // A key without values does not use up its occurrence.
    EXPECT_EQ(file.GetInt(-1, "Empty", "PILOTS", 0, 0), 6);
    EXPECT_EQ(file.GetInt(-1, "Empty", "PILOTS", 1, 0), 7);
    EXPECT_EQ(file.FindSection("PILOTS")->OccurrenceCount(), 3);
}

TEST(DefFileParse, LongTablesKeepTheirRecords) {
    // Records written across two sections and two headers of the first; the first key of a
    // record may be missing from early records.
    std::string text = "[T]\n";
    for (int i = 0; i < 3000; ++i) {
        if (i == 1500) text += "[Other]\nA = -1\n[t]\n";
        text += "A = " + std::to_string(i) + "\n";
        if (i >= 10) text += "B = " + std::to_string(i) + "\n";
    }
    DefFile file;
    file.Parse(text);
    ASSERT_EQ(file.FindSection("T")->OccurrenceCount(), 3000);
    for (int i = 0; i < 3000; ++i) {
        ASSERT_EQ(file.GetInt(-1, "a", "T", i, 0), i);
        ASSERT_EQ(file.GetInt(-1, "B", "T", i, 0), i < 2990 ? i + 10 : -1);  // B fills from occurrence 0
    }
    EXPECT_EQ(file.GetInt(0, "A", "Other", 0, 0), -1);
}

TEST(DefFileParse, KeyWithoutValuesExists) {
    DefFile file;
    file.Parse("[S]\nKey = ; nothing\n");
    const DefKey *key = file.FindKey("S", 0, "Key");
    ASSERT_NE(key, nullptr);
    EXPECT_TRUE(key->values.empty());
    EXPECT_FALSE(file.HasKey("Key", "S", 0, 0));
}

TEST(DefFileParse, BlockStrings) {
    DefFile file;
    file.Parse(
        "[Text]\n"
        "Body = { this part is not read\n"
        "\"first line, \"not read\n"
        "a line without a quote\n"
        "\"second line\n"
        "\r\n\r\n"
        "}, 7, \"after\"\n"
        "Next = 1\n"
        "Open = {\n"
        "\"never closed\"\n");
    const DefKey *body = file.FindKey("Text", 0, "Body");
    ExpectValues(body, {S("first line, second line"), I(7), S("after")}, "Body");
    EXPECT_EQ(file.GetInt(-1, "Next", "Text", 0, 0), 1);
    EXPECT_EQ(file.FindKey("Text", 0, "Open"), nullptr);  // no closing line: no value
}

TEST(DefFileParse, LineEndsAndTheEndOfTheText) {
    DefFile file;
    const char text[] = "[S]\r\nA = 1\rB = 2\n\n\n\r\rC = 3\0D = 4";
    file.Parse(std::string_view(text, sizeof(text) - 1));
    EXPECT_EQ(file.GetInt(-1, "A", "S", 0, 0), 1);
    EXPECT_EQ(file.GetInt(-1, "B", "S", 0, 0), 2);
    EXPECT_EQ(file.GetInt(-1, "C", "S", 0, 0), 3);
    EXPECT_FALSE(file.HasKey("D", "S", 0, 0));  // the text ends at its zero byte
}

TEST(DefFileParse, AListHoldsAtMost256Values) {
    std::string line = "K = 0";
    for (int i = 1; i < 300; ++i) line += ", " + std::to_string(i);
    DefFile file;
    file.Parse(line);
    const DefKey *key = file.FindKey(nullptr, 0, "K");
    ASSERT_NE(key, nullptr);
    ASSERT_EQ(key->values.size(), 256u);
    EXPECT_EQ(key->GetValue(255)->integer, 255);
    EXPECT_EQ(key->GetValue(256)->integer, 0);  // indices are 8 bits wide
}

TEST(DefFileParse, DamagedTextStaysInBounds) {
    // Every prefix of a file, each in a buffer of exactly its size, so that reading one byte
    // too far is caught.
    const std::string sample =
        "[Sec\n; c\nA = 0x1F, #f, 'x', '\nB = \"q\\\"\\\n, _1.5_, RED|\nC = {\n\"a\n}, 'y'\n"
        "D=\"\nE = -\n[\n=\n'=\n";
    for (size_t n = 0; n <= sample.size(); ++n) {
        std::unique_ptr<char[]> exact(new char[n ? n : 1]);
        std::copy(sample.begin(), sample.begin() + static_cast<long>(n), exact.get());
        DefFile file;
        file.DefineConstant("RED", 1);
        file.Parse(std::string_view(exact.get(), n));
    }
    DefFile file;
    file.Parse(sample);
    EXPECT_EQ(file.GetInt(0, "A", "Sec", 0, 3), 0);
    EXPECT_EQ(file.GetInt(-1, "E", "Sec", 0, 0), 0);
}

TEST(DefFileStore, SetValueKeepsTheFirstValueOfAnIndex) {
    DefFile file;
    const DefValue first = DefValue::Int(0, 10);
    const DefValue second = DefValue::Int(0, 20);
    const DefValue other = DefValue::String(1, "x");
    file.SetValue("S", 2, "K", &first);
    file.SetValue("s", 2, "k", &second);
    file.SetValue("S", 2, "K", &other);
    file.SetValue("S", 3, "Bare", nullptr);
    EXPECT_EQ(file.GetInt(-1, "K", "S", 2, 0), 10);
    EXPECT_STREQ(file.GetString("", "K", "S", 2, 1), "x");
    EXPECT_NE(file.FindKey("S", 3, "bare"), nullptr);
    EXPECT_EQ(file.FindSection("S")->GetOccurrence(0), nullptr);
    DefKey key("P");
    EXPECT_TRUE(key.AddValue(DefValue::Number(0, 2.5)));
    EXPECT_FALSE(key.AddValue(DefValue::Number(0, 3.5)));
    EXPECT_DOUBLE_EQ(key.GetValue(0)->number, 2.5);
    EXPECT_EQ(key.GetValue(1), nullptr);
}

TEST(DefFileStore, OccurrencesStoredOutOfOrderAreEachFoundOnce) {
    // Numbers out of creation order, negative and far apart: the store keeps one occurrence per
    // number and finds it at any place (the place of its number holds another one here).
    DefFile file;
    const int numbers[] = {5, 2, 0, -3, 1000000, 1, 2, 5};
    for (int i = 0; i < 8; ++i) {
        const DefValue v = DefValue::Int(0, i);
        file.SetValue("S", numbers[i], "K", &v);
    }
    const DefSection *s = file.FindSection("S");
    ASSERT_EQ(s->OccurrenceCount(), 6);
    struct Case {
        int number;
        int value;  // -1: missing
    };
    const Case cases[] = {{5, 0}, {2, 1}, {0, 2}, {-3, 3}, {1000000, 4}, {1, 5}, {3, -1}, {4, -1}, {-1, -1}, {6, -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(file.GetInt(-1, "K", "S", c.number, 0), c.value);
        const DefOccurrence *o = s->GetOccurrence(c.number);
        EXPECT_EQ(o != nullptr, c.value >= 0);
        if (o) {
            EXPECT_EQ(o->number, c.number);
        }
    }
    std::vector<int> order;
    for (const auto &o : s->Occurrences()) order.push_back(o->number);
    EXPECT_EQ(order, (std::vector<int>{5, 2, 0, -3, 1000000, 1}));
}

TEST(DefFileStore, ARecordOfManyKeysFindsEachIgnoringCase) {
    // Past a few keys a record looks its keys up by name: the first key of a name still wins,
    // letter case is still ignored, and keys added later are found too.
    for (const int count : {5, 17, 300}) {
        SCOPED_TRACE(count);
        DefOccurrence o(0);
        for (int i = 0; i < count; ++i) {
            const DefValue v = DefValue::Int(0, i);
            o.SetValue("Key" + std::to_string(i), &v);
        }
        DefKey *first = o.AddKey("key1");  // a second key of a name that is there: never found
        EXPECT_NE(o.GetKey("KEY1"), first);
        for (int i = 0; i < count; ++i) {
            const DefValue *v = o.GetValue("kEy" + std::to_string(i), 0);
            ASSERT_NE(v, nullptr) << i;
            EXPECT_EQ(v->integer, i);
        }
        EXPECT_EQ(o.GetKey("key" + std::to_string(count)), nullptr);
        EXPECT_EQ(o.GetKey(""), nullptr);
        EXPECT_EQ(o.keys.size(), static_cast<size_t>(count + 1));
    }
}

TEST(DefFileStore, GettersGiveTheDefaultForMissingOrOtherTypes) {
    DefFile file;
    file.Parse("[S]\nI = 5\nT = \"caf\xE9\"\nN = _2.5\n");
    EXPECT_EQ(file.GetInt(-7, "T", "S", 0, 0), -7);
    EXPECT_EQ(file.GetInt(-7, "I", "S", 0, 1), -7);
    EXPECT_EQ(file.GetInt(-7, "I", "S", 1, 0), -7);
    EXPECT_EQ(file.GetInt(-7, "I", "Missing", 0, 0), -7);
    EXPECT_STREQ(file.GetString("d", "I", "S", 0, 0), "d");
    EXPECT_STREQ(file.GetString("d", "N", "S", 0, 0), "d");
    EXPECT_EQ(std::u16string(file.GetWString(u"d", "T", "S", 0, 0)), u"caf\u00E9");  // zero-extended
    EXPECT_EQ(std::u16string(file.GetWString(u"d", "I", "S", 0, 0)), u"d");
    EXPECT_EQ(std::u16string(file.GetWString(u"d", "X", "S", 0, 0)), u"d");
    DefValue integer5;
    integer5.type = DEF_INT5;
    integer5.integer = 12;
    EXPECT_EQ(integer5.AsInt(0), 12);
}

TEST(DefFileNames, TablesComeBeforeConstantsAndOnlyHashesAreCompared) {
    EXPECT_EQ(DefFile::Hash("AB"), 65u * 13 + 66);
    EXPECT_EQ(DefFile::Hash("\xFF"), 0xFFFFFFFFu);  // characters are signed bytes
    static DefNameEntry table[] = {{"FIRE", 4}, {"SHARED", 100}, {nullptr, 0}};
    DefFile file;
    file.DefineConstant("SHARED", 1);
    file.DefineConstant("OWN", 2);
    file.SetNameTable(table);
    EXPECT_EQ(table[0].hash, DefFile::Hash("FIRE"));
    EXPECT_EQ(file.LookupName("SHARED"), 100);
    EXPECT_EQ(file.LookupName("OWN"), 2);
    EXPECT_EQ(file.LookupName("own"), 0);  // names are case-sensitive
    // "Ab" and "BU" hash alike (65 * 13 + 98 = 66 * 13 + 85), so they find the same value.
    file.DefineConstant("Ab", 9);
    EXPECT_EQ(file.LookupName("BU"), 9);
    file.Parse("K = FIRE | OWN\n");
    EXPECT_EQ(file.GetInt(0, "K", nullptr, 0, 0), 6);
}

TEST(DefFileLoad, ReadsThroughTheFileManager) {
    testing_files::ProgramFolderScope folder;
    folder.Write("Menu/Page.DEF", "[Page]\nName = \"title\"\n");
    FileManager manager;
    DefFile file;
    EXPECT_EQ(file.Load(manager, u"menu\\page.def"), 1);
    EXPECT_STREQ(file.GetString("", "name", "page", 0, 0), "title");
    EXPECT_EQ(file.Load(manager, u"menu\\missing.def"), 0);
    EXPECT_EQ(file.Path(), u"menu\\missing.def");
    EXPECT_STREQ(file.GetString("", "name", "page", 0, 0), "title");  // the store is unchanged
    EXPECT_EQ(EngineFileManager(), nullptr);
    EXPECT_EQ(file.Load(u"menu\\page.def"), 0);  // no engine manager: nothing to load from
    SetEngineFileManager(std::make_unique<FileManager>());
    DefFile viaEngine;
    EXPECT_EQ(viaEngine.Load(u"MENU/PAGE.def"), 1);
    SetEngineFileManager(nullptr);
}

}  // namespace
