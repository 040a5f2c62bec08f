/*
 * Checks the array that scripts use as a resource: its growth, its ownership of strings, its
 * panics and its loading from serialized bytes. Values go in through Append, SetElement or
 * LoadData and come out through GetElement, which gives the stored value itself, or
 * GetElementValue, which gives a copy. Strings are copied in both directions, so a test releases
 * the ones it made or received, and the array releases its own. PanicOf turns a panic into a text
 * to compare, and Serialized builds the input of LoadData.
 */
#include "objects/arrayresource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "script/scriptstack.h"
#include "script/scriptresource.h"
#include "script/scripttesting.h"

using namespace world;
using script::ScriptValue;

namespace {

// The text is a fresh copy that belongs to the caller, who must hand it to ReleaseValue.
ScriptValue Str(const char *text) { return ScriptValue::String(script::ScriptStrDup(text)); }

// The panic text of statement, or "" when it returns.
template <class F>
std::string PanicOf(F statement) {
    // While the hook lives, a panic arrives as an exception; it is set before the try so that it
    // covers the whole call.
    scripttest::ThrowOnPanic hook;
    try {
        statement();
    } catch (const scripttest::PanicThrown &p) {
        return p.text;
    }
    return "";
}

// Lays out three leading bytes, the count with its low byte first, then the values, each a type
// byte followed by its data. The count is written as given, even when it does not match the
// values, which the damaged cases need.
std::vector<uint8_t> Serialized(uint32_t count, const std::vector<uint8_t> &values) {
    std::vector<uint8_t> b = {0xAA, 0xBB, 0xCC};
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(count >> (8 * i)));
    b.insert(b.end(), values.begin(), values.end());
    return b;
}

}  // namespace

TEST(ArrayResource, CapacitiesComeInTens) {
    // The capacity is the count rounded up to a multiple of ten, so 11 gives 20 and 10 stays at
    // 10. A negative count makes an empty array.
    const struct {
        int32_t count, capacity;
    } cases[] = {{0, 0}, {1, 10}, {10, 10}, {11, 20}, {-3, 0}};
    for (const auto &c : cases) {
        ArrayResource a(c.count);
        EXPECT_EQ(a.Capacity(), c.capacity) << c.count;
        EXPECT_EQ(a.Count(), std::max(c.count, 0)) << c.count;
        for (int32_t i = 0; i < a.Count(); ++i) {
            ASSERT_NE(a.GetElement(i), nullptr);
            EXPECT_EQ(a.GetElement(i)->type, script::TYPE_INT);
            EXPECT_EQ(a.GetElement(i)->i, 0);
        }
        // GetElement answers null for an index out of range, where SetElement and GetElementValue
        // panic.
        EXPECT_EQ(a.GetElement(-1), nullptr);
        EXPECT_EQ(a.GetElement(a.Count()), nullptr);
    }
    ArrayResource empty;
    EXPECT_EQ(empty.Capacity(), 0);
    EXPECT_EQ(empty.resourceKind, ArrayResource::RESOURCE_KIND);
    // A script resource like every game object.
    EXPECT_EQ(script::ScriptResource::FromHandle(empty.ResourceHandle()), &empty);
}

TEST(ArrayResource, AppendGrowsAtTheTenthValue) {
    ArrayResource a(9);
    EXPECT_EQ(a.Capacity(), 10);
    // Append returns the index of the new value. The array grows as soon as it is full, not when
    // the next value comes: the tenth value fills the ten places and the capacity is already 20.
    EXPECT_EQ(a.Append(ScriptValue::Int(7)), 9);
    EXPECT_EQ(a.Capacity(), 20);
    EXPECT_EQ(a.GetElement(9)->i, 7);
    ArrayResource b;
    EXPECT_EQ(b.Append(ScriptValue::Float(2.5)), 0);
    EXPECT_EQ(b.Capacity(), 10);
    // A string is copied: the caller keeps its own.
    ScriptValue s = Str("abc");
    b.Append(s);
    EXPECT_NE(b.GetElement(1)->s, s.s);
    EXPECT_STREQ(b.GetElement(1)->s, "abc");
    script::ReleaseValue(s);
}

TEST(ArrayResource, SetAndGetCopyStrings) {
    ArrayResource a(2);
    script::ScriptStack stack;
    ScriptValue first = Str("first");
    EXPECT_EQ(a.SetElement(stack, 0, first), 1);
    char *stored = a.GetElement(0)->s;
    EXPECT_NE(stored, first.s);
    // Storing over a string releases the old copy (ASan reports a leak otherwise) and keeps
    // the caller's value.
    ScriptValue second = Str("second");
    a.SetElement(stack, 0, second);
    EXPECT_STREQ(a.GetElement(0)->s, "second");
    EXPECT_STREQ(first.s, "first");
    a.SetElement(stack, 0, ScriptValue::Int(3));
    EXPECT_EQ(a.GetElement(0)->type, script::TYPE_INT);
    // The slot first takes the string from ScriptEmptyString and then an ordinary one, so
    // replacing a value has to work for that string too.
    a.SetElement(stack, 1, ScriptValue::String(script::ScriptEmptyString()));
    a.SetElement(stack, 1, second);

    ScriptValue out;
    EXPECT_EQ(a.GetElementValue(stack, &out, 1), 1);
    EXPECT_STREQ(out.s, "second");
    // The value handed out is a copy of its own, which is why it is released here apart from the
    // array's.
    EXPECT_NE(out.s, a.GetElement(1)->s);
    script::ReleaseValue(out);
    script::ReleaseValue(first);
    script::ReleaseValue(second);
}

TEST(ArrayResource, ThePanics) {
    ArrayResource a(3);
    script::ScriptStack stack;
    ScriptValue out;
    // Index 3 is the first one past the three elements. The texts are compared whole, up to the
    // final line break.
    EXPECT_EQ(PanicOf([&] { a.SetElement(stack, 3, ScriptValue::Int(1)); }),
              "PANIC ArrayResource/index over or underflow in file Plugins\\Script\\RESOURCE line#110.!!!\n");
    EXPECT_EQ(PanicOf([&] { a.SetElement(stack, -1, ScriptValue::Int(1)); }),
              "PANIC ArrayResource/index over or underflow in file Plugins\\Script\\RESOURCE line#110.!!!\n");
    EXPECT_EQ(PanicOf([&] { a.GetElementValue(stack, &out, 3); }),
              "PANIC Tomb tul/ala indexeles/ in file Plugins\\Script\\RESOURCE line#129.!!!\n");
    // The first value is a complete int 1; the 9 after it is no known type, so the panic comes at
    // the second value.
    const std::vector<uint8_t> bad = Serialized(2, {0, 1, 0, 0, 0, 9});
    EXPECT_EQ(PanicOf([&] { a.LoadData(bad.data(), bad.size()); }),
              "PANIC ArrayResource::LoadData/uknown resource returned by server in file Plugins\\Script\\RESOURCE "
              "line#102.!!!\n");
}

TEST(ArrayResource, LoadDataReadsEveryType) {
    double d = -1.25;
    uint8_t dbytes[8];
    std::memcpy(dbytes, &d, 8);
    std::vector<uint8_t> values = {script::TYPE_INT, 0xFE, 0xFF, 0xFF, 0xFF, script::TYPE_FLOAT};
    values.insert(values.end(), dbytes, dbytes + 8);
    // One value after another: the string "hi" with its closing zero, the date 0x201 with its low
    // byte first, the char 0x80, which reads as -128 because chars are signed, and resource 5.
    for (uint8_t c : {uint8_t(script::TYPE_STRING), uint8_t('h'), uint8_t('i'), uint8_t(0), uint8_t(script::TYPE_DATE),
                      uint8_t(1), uint8_t(2), uint8_t(0), uint8_t(0), uint8_t(script::TYPE_CHAR), uint8_t(0x80),
                      uint8_t(script::TYPE_RESOURCE), uint8_t(5), uint8_t(0), uint8_t(0), uint8_t(0)})
        values.push_back(c);
    const std::vector<uint8_t> data = Serialized(6, values);
    // Starts larger than the data, with 25 values in 30 places. Afterwards there are 6 values in
    // 10 places, so a load replaces the old contents and neither adds to them nor keeps their
    // room.
    ArrayResource a(25);
    script::ScriptStack stack;
    ScriptValue old = Str("old");
    a.SetElement(stack, 0, old);  // the array's copy goes with the load
    script::ReleaseValue(old);
    a.LoadData(data.data(), data.size());
    ASSERT_EQ(a.Count(), 6);
    EXPECT_EQ(a.Capacity(), 10);
    EXPECT_EQ(a.GetElement(0)->i, -2);
    EXPECT_EQ(a.GetElement(1)->f, -1.25);
    EXPECT_STREQ(a.GetElement(2)->s, "hi");
    EXPECT_EQ(a.GetElement(3)->type, script::TYPE_DATE);
    EXPECT_EQ(a.GetElement(3)->date, 0x201u);
    EXPECT_EQ(a.GetElement(4)->c, -128);
    EXPECT_EQ(a.GetElement(5)->type, script::TYPE_RESOURCE);
    EXPECT_EQ(a.GetElement(5)->res, 5u);

    ArrayResource none;
    const std::vector<uint8_t> empty = Serialized(0, {});
    none.LoadData(empty.data(), empty.size());
    EXPECT_EQ(none.Count(), 0);
    EXPECT_EQ(none.Capacity(), 0);
}

TEST(ArrayResource, DamagedDataEndsInAPanicNotARead) {
    // The first case has four of the seven header bytes. The second claims far more values than
    // its five bytes can hold, and as a signed number its count would be -1. The float has six of
    // its eight bytes, and the string has no closing zero.
    const struct {
        const char *what;
        std::vector<uint8_t> data;
    } cases[] = {
        {"short header", {0, 0, 0, 1}},
        {"count past the data", Serialized(0xFFFFFFFF, {0, 0, 0, 0, 0})},
        {"int cut", Serialized(1, {0, 1, 2})},
        {"float cut", Serialized(1, {1, 1, 2, 3, 4, 5, 6})},
        {"string without end", Serialized(1, {2, 'a', 'b'})},
        {"second value missing", Serialized(2, {4, 1, 4})},
    };
    for (const auto &c : cases) {
        ArrayResource a;
        const std::string text = PanicOf([&] { a.LoadData(c.data.data(), c.data.size()); });
        // Only the start of the text is compared, so the reason may differ from case to case. A
        // load that returns gives "", which fails here.
        EXPECT_NE(text.find("PANIC ArrayResource::LoadData/"), std::string::npos) << c.what << ": " << text;
    }
}
