/*
 * Checks that text from DefWriter means the same to the engine's DefFile parser as what was
 * written. Values go in through chained calls for section, record, key and value, the finished
 * text is parsed, and keys are looked up by section, occurrence and name. The writer keeps a
 * failure until ok() is asked, so the tests build a whole text before they check it. Seeded
 * numbers supply the bulk of the input, and input the writer must refuse is tried at the end.
 */
#include "lib/defwriter.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/files/deffile.h"
#include "engine/core/textutil.h"

using namespace engine;

namespace {

// The project's seeded generator.
struct Random {
    uint32_t x;
    // The state wraps at 32 bits and bits 16 to 30 are returned, so results run from 0 to 32767.
    // Seed 7 gives 7 * 214013 + 2531011 = 4029102, whose upper part is 61.
    int Next() {
        x = x * 214013 + 2531011;
        return static_cast<int>((x >> 16) & 0x7FFF);
    }
    // One draw has only 15 bits, so three overlap to reach all 32: bits 17 to 31, 2 to 16 and 0 to
    // 14. Negative results are therefore included.
    int32_t Next32() { return static_cast<int32_t>((uint32_t(Next()) << 17) ^ (uint32_t(Next()) << 2) ^ uint32_t(Next())); }
};

TEST(DefWriter, FixedNumbersReadBackExactly) {
    Random random{7};
    // Fixed numbers carry 16 fraction bits, so 65536 is 1 and 98304 is 1.5. The list takes in both
    // ends of the range, where negating INT_MIN would overflow.
    std::vector<int32_t> values = {0, 1, -1, 65536, -65536, 98304, INT_MAX, INT_MIN, 6561570, 32767 * 65536};
    for (int i = 0; i < 20000; ++i) values.push_back(random.Next32());
    for (int32_t v : values) {
        const std::string text = tools::DefWriter::FormatFixed(v);
        ASSERT_EQ(ParseFixed(text), v) << text;
        // Counts the digits after the point, at most six: "1.5" gives 3 - 2 = 1. Text without a
        // point gives 0.
        ASSERT_LE(text.size() - (text.find('.') == std::string::npos ? text.size() : text.find('.') + 1), 6u) << text;
    }
    EXPECT_EQ(tools::DefWriter::FormatFixed(0x18000), "1.5");
    EXPECT_EQ(tools::DefWriter::FormatFixed(-0x4000), "-0.25");
    EXPECT_EQ(tools::DefWriter::FormatFixed(0x20000), "2");
}

TEST(DefWriter, GeneratedFilesParseBackToTheSameValues) {
    // A table of records with values of every form; the parser must give back each value.
    struct Written {
        std::string section;
        int occurrence;
        std::string key;
        std::vector<DefValue> values;
    };
    Random random{12345};
    tools::DefWriter writer;
    std::vector<Written> written;
    static const char *FLAGS[] = {"LEFT", "RIGHT", "TOP", "BOTTOM"};
    for (int s = 0; s < 4; ++s) {
        // The first round has an empty name and writes no section header, so its keys stand before
        // any section.
        const std::string section = s == 0 ? "" : "Section" + std::to_string(s);
        if (s) writer.Section(section);
        writer.Comment("records of " + section);
        for (int record = 0; record < 6; ++record) {
            writer.Record();
            for (int k = 0; k < 3; ++k) {
                Written w{section, record, "Key" + std::to_string(k), {}};
                writer.Key(w.key);
                // At least one value per key, because a key without values would share its
                // occurrence with the next record's key and shift the lookups below.
                const int count = 1 + random.Next() % 5;
                for (int i = 0; i < count; ++i) {
                    switch (random.Next() % 9) {
                    case 0: { const int32_t v = random.Next32(); writer.Int(v); w.values.push_back(DefValue::Int(i, v)); break; }
                    // Hex values come back as signed integers with the same bits, so 0xFFFFFFFF is
                    // expected as -1.
                    case 1: { const uint32_t v = uint32_t(random.Next32()); writer.Hex(v); w.values.push_back(DefValue::Int(i, int32_t(v))); break; }
                    case 2: { const uint32_t v = uint32_t(random.Next32()) & 0xFFFFFF; writer.Colour(v); w.values.push_back(DefValue::Int(i, int32_t(v))); break; }
                    // Covers codes 33 to 126, the printable ASCII characters without the space,
                    // quotes and separators included. A character reads back as its integer code.
                    case 3: { const char c = char(33 + random.Next() % 94); writer.Char(c); w.values.push_back(DefValue::Int(i, c)); break; }
                    // Dividing by 65536.0 is exact in a double, so the result can be compared
                    // without a tolerance.
                    case 4: { const int32_t v = random.Next32(); writer.Fixed(v); w.values.push_back(DefValue::Number(i, v / 65536.0)); break; }
                    case 5: {
                        std::string text;
                        const int n = random.Next() % 12;
                        // The literal holds 14 characters, matching the modulus: quote, backslash,
                        // newline and the format's own punctuation are among them. A length of 0
                        // tests the empty string.
                        for (int j = 0; j < n; ++j) text += "ab,\"\\\n;{}' x#_"[random.Next() % 14];
                        writer.String(text);
                        w.values.push_back(DefValue::String(i, text));
                        break;
                    }
                    case 6: {
                        const std::vector<std::string> lines = {"first, part ", "", "second; part"};
                        writer.Block(lines);
                        // The lines of a block are joined with nothing between them, so the space
                        // after "part" has to come from the first line itself.
                        w.values.push_back(DefValue::String(i, "first, part second; part"));
                        break;
                    }
                    case 7: {
                        const int a = random.Next() % 4, b = random.Next() % 4;
                        writer.Flags(std::string(FLAGS[a]) + "|" + FLAGS[b]);
                        // The bits are combined with OR because a and b may be equal: a = 1 and b
                        // = 3 give 2 | 8 = 10, while LEFT twice stays 1.
                        w.values.push_back(DefValue::Int(i, (1 << a) | (1 << b)));
                        break;
                    }
                    // Steps of 1/64 (0.015625) are exact both in binary and in six decimals, from
                    // -256 up to just under 256.
                    default: { const double v = (random.Next() - 16384) / 64.0; writer.Number(v); w.values.push_back(DefValue::Number(i, v)); break; }
                    }
                }
                written.push_back(w);
            }
        }
    }
    ASSERT_TRUE(writer.ok()) << writer.error();
    DefFile file;
    // The names used by the Flags values are given the bits 1, 2, 4 and 8 before the parse,
    // matching the shifts in the expected values.
    for (int i = 0; i < 4; ++i) file.DefineConstant(FLAGS[i], 1 << i);
    file.Parse(writer.Text());
    for (const Written &w : written) {
        const DefKey *key = file.FindKey(w.section.c_str(), w.occurrence, w.key);
        ASSERT_NE(key, nullptr) << w.section << "/" << w.occurrence << "/" << w.key;
        // A fatal check, since the loop below indexes both lists by the same position.
        ASSERT_EQ(key->values.size(), w.values.size()) << w.key;
        for (size_t i = 0; i < w.values.size(); ++i) {
            const DefValue &got = key->values[i];
            const DefValue &want = w.values[i];
            // All four fields are compared whatever the type, so the fields that a type does not
            // use must match too.
            ASSERT_EQ(got.type, want.type) << w.key << " value " << i;
            EXPECT_EQ(got.integer, want.integer);
            EXPECT_EQ(got.number, want.number);
            EXPECT_EQ(got.text, want.text);
        }
    }
}

TEST(DefWriter, KeysWithoutValuesAndRecordsThatSkipAKey) {
    tools::DefWriter good;
    good.Section("S").Key("A").NoValue().Key("A").Int(2);
    good.Section("T").Record().Key("A").Int(1).Key("B").Int(1).Record().Key("A").NoValue().Key("B").Int(3);
    ASSERT_TRUE(good.ok()) << good.error();
    DefFile file;
    file.Parse(good.Text());
    // "A = ;" holds no value, so the next "A" line lands in the same occurrence.
    EXPECT_EQ(file.GetInt(-1, "A", "S", 0, 0), 2);
    // Occurrences are counted per key: B has a value in both records of T, so its second line is
    // occurrence 1.
    EXPECT_EQ(file.GetInt(-1, "B", "T", 1, 0), 3);
    ASSERT_NE(file.FindKey("T", 1, "A"), nullptr);
    EXPECT_TRUE(file.FindKey("T", 1, "A")->values.empty());

    // So a record's key without a value cannot be followed by that key in the next record:
    // the parser would put the next one into the same occurrence.
    tools::DefWriter misplaced;
    // A = 2 would land in occurrence 0 beside B = 1, while B = 3 would go to occurrence 1,
    // splitting the second record.
    misplaced.Section("S").Record().Key("A").NoValue().Key("B").Int(1).Record().Key("A").Int(2).Key("B").Int(3);
    EXPECT_FALSE(misplaced.ok());

    tools::DefWriter skipped;
    // The first record has no To, so "c" would become occurrence 0 of To and read as part of the
    // first record.
    skipped.Section("Mail").Record().Key("From").String("a").Record().Key("From").String("b").Key("To").String("c");
    EXPECT_FALSE(skipped.ok());

    // The unary plus turns each lambda into a plain function pointer, giving the braced list the
    // single element type it needs. Each case makes one mistake, the last being a value with no
    // key before it.
    for (auto bad : {+[](tools::DefWriter &w) { w.Key("a=b").Int(1); },
                     +[](tools::DefWriter &w) { w.Key("k ").Int(1); },
                     +[](tools::DefWriter &w) { w.Section("a]b"); },
                     +[](tools::DefWriter &w) { w.Key("k").String("cr\r"); },
                     +[](tools::DefWriter &w) { w.Key("k").Flags("1A"); },
                     +[](tools::DefWriter &w) { w.Int(3); }}) {
        tools::DefWriter w;
        bad(w);
        EXPECT_FALSE(w.ok());
        // An error also has to make Save report failure, so a caller who checks only Save still
        // notices it.
        EXPECT_FALSE(w.Save("/tmp/never_written.def"));
    }
}

}  // namespace
