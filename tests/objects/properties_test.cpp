/*
 * Checks how text keys become fields of a KXObject and how fields are read back into keys. Small
 * builders make a DefKey in memory, SetPropertyValue converts its values according to a property
 * id, and the expected numbers spell out the conversions: 16.16 fixed point for speeds and
 * positions, 2.30 for the matrix, cut strings, flags and difficulty scaling. The id is passed
 * separately from the key, so the builders can give their keys the same dummy name. The last test
 * joins the whole path from parsed file text through name lookup and setter to the field.
 */
#include "objects/properties.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/files/deffile.h"
#include "engine/image/colorconvert.h"
#include "objects/kxobject.h"
#include "render3d/math/mathtables.h"
#include "support/recordinghosts.h"

namespace {

using engine::DefKey;
using engine::DefValue;
using world::KXObject;
using world::PropertyId;

// Values keep the order of the list. An empty list gives a key without values, which the test for
// ignored keys needs.
DefKey Key(std::initializer_list<DefValue> values) {
    DefKey k("k");
    for (const DefValue &v : values) k.values.push_back(v);
    return k;
}
DefKey IntKey(int32_t v) { return Key({DefValue::Int(0, v)}); }
DefKey NumKey(double v) { return Key({DefValue::Number(0, v)}); }
DefKey StrKey(const char *s) { return Key({DefValue::String(0, s)}); }
// Each number gets its place in the list as its index, while the single-value builders above use
// index 0.
DefKey Nums(std::initializer_list<double> vs) {
    DefKey k("k");
    int i = 0;
    for (double v : vs) k.values.push_back(DefValue::Number(i++, v));
    return k;
}

class PropertiesTest : public ::testing::Test {
protected:
    // Setting MaxDx also yields a sine, so the math tables must be filled first. Brightness and
    // contrast are set again before each test because the radar colour depends on them; at 128 the
    // colours are expected to come out unchanged.
    void SetUp() override {
        render3d::InitMathTables();
        engine::SetColorBrightness(128);
        engine::SetColorContrast(128);
    }
    // The scene defaults to null, which counts as difficulty 0, so tests using this helper see
    // unscaled numbers.
    void Set(KXObject &o, PropertyId id, const DefKey &k, world::KXScene *scene = nullptr) {
        o.SetPropertyValue(k, id, scene);
    }
};

TEST_F(PropertiesTest, EveryNameFindsItsIdAndIdsAreUnique) {
    std::set<int> ids;
    int rows = 0;
    // The table ends with a row whose name is null, so the loop needs no count and can check the
    // row total against PROPERTY_NAME_COUNT afterwards.
    for (const world::PropertyKeyEntry *row = world::PropertyKeyTable; row->name; ++row, ++rows) {
        EXPECT_EQ(world::GetPropertyId(row->name), row->id) << row->name;
        // The second member of the insert result is false when the id is already in the set, which
        // exposes two names sharing one id.
        EXPECT_TRUE(ids.insert(static_cast<int>(row->id)).second) << row->name;
        EXPECT_GE(static_cast<int>(row->id), 1);
        EXPECT_LE(static_cast<int>(row->id), world::PROPERTY_ID_MAX);
    }
    EXPECT_EQ(rows, world::PROPERTY_NAME_COUNT);
    // These ids lie inside the numbering but have no name, so a text key cannot reach them.
    for (int unnamed : {72, 82, 84, 97, 98, 99}) EXPECT_EQ(ids.count(unnamed), 0u) << unnamed;
}

// The failing names differ from real ones by case, a trailing space or being only a prefix, so a
// lookup that stops comparing early would be caught here.
TEST_F(PropertiesTest, LookupNeedsTheExactName) {
    const struct {
        const char *name;
        PropertyId id;
    } cases[] = {
        {"MaxSystem", PropertyId::MaxSystem},  // shares "Ma" with MaxShield and MaxSpeed
        {"MaxShield", PropertyId::MaxShield},
        {"MaxSpeed", PropertyId::MaxSpeed},
        {"BurstPos4", PropertyId::BurstPos4},
        {"Speed", PropertyId::Speed},
        {"maxsystem", PropertyId::None},
        {"MaxSystem ", PropertyId::None},
        {"Max", PropertyId::None},
        {"M", PropertyId::None},
        {"", PropertyId::None},
        {"ExplosionVolume", PropertyId::None},
    };
    for (const auto &c : cases) EXPECT_EQ(world::GetPropertyId(c.name), c.id) << '"' << c.name << '"';
}

// These fields start at something other than zero, so a template that omits their key still gets a
// usable object. The 32 in blinkCounter is the base of the sums expected in the blink and template
// tests.
TEST_F(PropertiesTest, DefaultsOfANewObject) {
    KXObject o;
    EXPECT_EQ(o.RadarColor, 0xFFFF);
    EXPECT_EQ(o.CollisionDamage, -1);
    EXPECT_EQ(o.PlayerCanShootMe, 1);
    EXPECT_EQ(o.Valid, 1);
    EXPECT_EQ(o.IsCollide, 1);
    EXPECT_EQ(o.RenderObject, 1);
    EXPECT_EQ(o.IsLaserHit, 1);
    EXPECT_EQ(o.CanUseWeapons, 1);
    EXPECT_EQ(o.laserHittable, 1);
    EXPECT_EQ(o.solid, 1);
    for (int c : o.blinkCounter) EXPECT_EQ(c, 32);
    for (int s : o.modelSlot) EXPECT_EQ(s, -1);
    EXPECT_TRUE(o.Name.empty());
}

TEST_F(PropertiesTest, EachValueKindIsStoredInItsField) {
    KXObject o;
    Set(o, PropertyId::MaxSpeed, NumKey(2.5));
    // 2.5 * 65536 = 163840 = 0x28000. The maximum also fills the current value, as MaxSystem does
    // further down.
    EXPECT_EQ(o.MaxSpeed, 0x28000);
    EXPECT_EQ(o.Speed, 0x28000);
    Set(o, PropertyId::Speed, NumKey(-0.75));
    EXPECT_EQ(o.Speed, -49152);
    Set(o, PropertyId::HitRadius, NumKey(1.5));
    // Radii are stored doubled: 1.5 becomes 3.0 in 16.16, and 4.0 below becomes 8.0.
    EXPECT_EQ(o.HitRadius, 3 * 65536);
    Set(o, PropertyId::ExplosionRadius, NumKey(4.0));
    EXPECT_EQ(o.ExplosionRadius, 8 * 65536);
    Set(o, PropertyId::LaserColor, IntKey(3));
    // The colour number is multiplied by 512: 3 * 512 = 1536.
    EXPECT_EQ(o.LaserColor, 1536);
    Set(o, PropertyId::IsCollide, IntKey(2));  // a flag is 1 only for 1
    EXPECT_EQ(o.IsCollide, 0);
    Set(o, PropertyId::IsCollide, IntKey(1));
    EXPECT_EQ(o.IsCollide, 1);
    // The key has the opposite sense of the field: 5 clears laserHittable and 0 sets it. Unlike
    // IsCollide, a value other than 1 counts as set here.
    Set(o, PropertyId::NoLaserCollide, IntKey(5));
    EXPECT_EQ(o.laserHittable, 0);
    Set(o, PropertyId::NoLaserCollide, IntKey(0));
    EXPECT_EQ(o.laserHittable, 1);
    Set(o, PropertyId::Position, Nums({1.5, -2.0, 100000.0}));
    // 100000 in 16.16 is 6553600000, too large for 32 bits, so positions need 64-bit parts.
    EXPECT_EQ(o.position, (render3d::Vec64{0x18000, -0x20000, int64_t{100000} << 16}));
    Set(o, PropertyId::BurstPos4, Nums({0.5, 0, -1}));
    // The property names count from 1 and the array from 0, so BurstPos4 lands in element 3.
    EXPECT_EQ(o.BurstPos[3], (render3d::Vec3{0x8000, 0, -0x10000}));
    Set(o, PropertyId::MaxSystem, IntKey(40));
    EXPECT_EQ(o.MaxSystem, 40);
    EXPECT_EQ(o.System, 40);
    Set(o, PropertyId::MaxDx, IntKey(1024));
    // Angles have 4096 steps to a turn, so 1024 is a quarter turn and its sine is 1.0, or 65536 in
    // 16.16.
    EXPECT_EQ(o.sinMaxDx, 65536);
    Set(o, PropertyId::GoodGuy, IntKey(1));
    EXPECT_EQ(o.GoodGuy, 1);

    // Seventy characters exceed both limits: Name keeps 63 and Cargo 31. Group keeps 15, so the 20
    // letters given to it end at O.
    const std::string seventy(70, 'n');
    Set(o, PropertyId::Name, StrKey(seventy.c_str()));
    EXPECT_EQ(o.Name, std::string(63, 'n'));
    Set(o, PropertyId::Group, StrKey("ABCDEFGHIJKLMNOPQRST"));
    EXPECT_EQ(o.Group, "ABCDEFGHIJKLMNO");
    Set(o, PropertyId::EnemyGroup, StrKey("Pirates"));
    EXPECT_EQ(o.EnemyGroup, "Pirates");
    Set(o, PropertyId::Cargo, StrKey(seventy.c_str()));
    EXPECT_EQ(o.Cargo.size(), 31u);
    Set(o, PropertyId::Description2, StrKey("second"));
    EXPECT_EQ(o.Description2, "second");
}

TEST_F(PropertiesTest, KeysWithMissingValuesOrOtherKindsAreIgnored) {
    KXObject o;
    o.Hull = 7;
    o.SetName("Keep");
    o.position = {1, 2, 3};
    Set(o, PropertyId::Hull, StrKey("12"));     // a string where an integer is read
    Set(o, PropertyId::Hull, NumKey(12.0));     // a number where an integer is read
    Set(o, PropertyId::Hull, Key({}));          // no value at all
    Set(o, PropertyId::Name, IntKey(5));        // an integer is never followed as text
    Set(o, PropertyId::Position, Nums({1, 2})); // two of three numbers
    Set(o, PropertyId::Model, Key({DefValue::String(0, "a"), DefValue::Number(1, 1.0)}));  // two of eight
    EXPECT_EQ(o.Hull, 7);
    EXPECT_EQ(o.Name, "Keep");
    EXPECT_EQ(o.position, (render3d::Vec64{1, 2, 3}));
    Set(o, PropertyId::None, IntKey(1));
    Set(o, static_cast<PropertyId>(500), IntKey(1));
    EXPECT_EQ(o.Hull, 7);
}

TEST_F(PropertiesTest, DifficultyRaisesTheNumbersOfScaledObjects) {
    testsupport::RecordingScene rec;
    // The member pointer names the field to check, which may differ from the one the property is
    // named after: MaxShield is checked in both MaxShield and Shield.
    struct Case {
        PropertyId id;
        int value;
        bool scaled;
        int expected[3];  // at difficulty 0, 1, 2
        int KXObject::*field;
    };
    // Shields and hull gain 10 per difficulty level for each full hundred: 250 holds two hundreds,
    // so it grows by 20 to 270 and 290, while 99 holds none and stays. LaserPower gains 50 per
    // level and MaxDx gains 1. System does not scale even on a scaled object.
    const Case cases[] = {
        {PropertyId::MaxShield, 250, true, {250, 270, 290}, &KXObject::MaxShield},
        {PropertyId::MaxShield, 250, true, {250, 270, 290}, &KXObject::Shield},
        {PropertyId::MaxShield, 99, true, {99, 99, 99}, &KXObject::MaxShield},
        {PropertyId::MaxShield, 250, false, {250, 250, 250}, &KXObject::MaxShield},
        {PropertyId::Shield, 1000, true, {1000, 1100, 1200}, &KXObject::Shield},
        {PropertyId::Hull, 150, true, {150, 160, 170}, &KXObject::Hull},
        {PropertyId::MaxHull, 300, true, {300, 330, 360}, &KXObject::Hull},
        {PropertyId::LaserPower, 10, true, {10, 60, 110}, &KXObject::LaserPower},
        {PropertyId::LaserPower, 10, false, {10, 10, 10}, &KXObject::LaserPower},
        {PropertyId::MaxDx, 20, true, {20, 21, 22}, &KXObject::MaxDx},
        {PropertyId::MaxDz, 20, false, {20, 20, 20}, &KXObject::MaxDz},
        {PropertyId::System, 250, true, {250, 250, 250}, &KXObject::System},
    };
    for (const Case &c : cases) {
        for (int d = 0; d < 3; ++d) {
            rec.battle.difficulty = d;
            KXObject o;
            // Scaling happens while the value is being set, so both the difficulty and this flag
            // must be in place before the call. A fresh object per run keeps earlier results out.
            o.difficultyScaled = c.scaled ? 1 : 0;
            o.SetPropertyValue(IntKey(c.value), c.id, &rec.scene);
            EXPECT_EQ(o.*c.field, c.expected[d]) << "id " << static_cast<int>(c.id) << " value " << c.value << " d " << d;
        }
    }
    // Without a scene the difficulty is 0.
    KXObject o;
    o.difficultyScaled = 1;
    o.SetPropertyValue(IntKey(250), PropertyId::MaxShield, nullptr);
    EXPECT_EQ(o.MaxShield, 250);
}

TEST_F(PropertiesTest, PlayerRulesForLockTimeAndShieldCharge) {
    testsupport::RecordingScene rec;
    // The player's LockTime of 30 is expected as 30 / (3 - d): 10, 15 and 30. ShieldCharge gets
    // one extra point at difficulty 0 only. Objects that are not the player keep the plain values
    // at each difficulty.
    const int lock[3] = {10, 15, 30};
    const int charge[3] = {4, 3, 3};
    for (int d = 0; d < 3; ++d) {
        rec.battle.difficulty = d;
        KXObject player;
        player.isPlayer = 1;
        player.SetPropertyValue(IntKey(30), PropertyId::LockTime, &rec.scene);
        player.SetPropertyValue(IntKey(3), PropertyId::ShieldCharge, &rec.scene);
        EXPECT_EQ(player.LockTime, lock[d]) << d;
        EXPECT_EQ(player.ShieldCharge, charge[d]) << d;
        KXObject other;
        other.SetPropertyValue(IntKey(30), PropertyId::LockTime, &rec.scene);
        other.SetPropertyValue(IntKey(3), PropertyId::ShieldCharge, &rec.scene);
        EXPECT_EQ(other.LockTime, 30);
        EXPECT_EQ(other.ShieldCharge, 3);
    }
}

TEST_F(PropertiesTest, MatrixComesColumnByColumnAndIsClampedTo230) {
    KXObject o;
    // Columns (0, 0, 1), (0, -1, 0), (1, 0, 0).
    Set(o, PropertyId::Matrix, Nums({0, 0, 1, 0, -1, 0, 1, 0, 0}));
    // 1.0 in 2.30 is 1 << 30. The nine values land in m[0] to m[8] in key order, so each group of
    // three in m is one column.
    const int32_t one = 0x40000000;
    const int32_t expected[9] = {0, 0, one, 0, -one, 0, one, 0, 0};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(o.orientation.m[i], expected[i]) << i;
    // 2.0 would be 1 << 31, one more than INT32_MAX, so it is clamped; -2.0 is exactly INT32_MIN.
    // 1e30 checks that the limit is applied before the number is narrowed to 32 bits.
    Set(o, PropertyId::Matrix, Nums({2.0, 0, 0, 0, -2.0, 0, 0, 0, 1e30}));
    EXPECT_EQ(o.orientation.m[0], INT32_MAX);
    EXPECT_EQ(o.orientation.m[4], INT32_MIN);
    EXPECT_EQ(o.orientation.m[8], INT32_MAX);
    Set(o, PropertyId::Matrix, Nums({1, 0, 0, 0, 1, 0, 0, 0}));  // eight values: ignored
    // Still the clamped value from the previous matrix, which shows that the short key wrote
    // nothing.
    EXPECT_EQ(o.orientation.m[0], INT32_MAX);
}

TEST_F(PropertiesTest, RadarColorGoesThroughTheColourBuilder) {
    KXObject o;
    Set(o, PropertyId::RadarColor, IntKey(0xF800));
    EXPECT_EQ(o.RadarColor, 0xF800);
    Set(o, PropertyId::RadarColor, IntKey(0x07E0));
    EXPECT_EQ(o.RadarColor, 0x07E0);
    Set(o, PropertyId::RadarColor, IntKey(0));
    EXPECT_EQ(o.RadarColor, 0);
}

TEST_F(PropertiesTest, BlinkDelayAndPauseAddToTheCounter) {
    KXObject o;
    Set(o, PropertyId::BlinkDelay1, IntKey(10));
    Set(o, PropertyId::BlinkPause1, IntKey(20));
    // 32 from the constructor + 10 + 20 = 62. Delay and pause are also kept in their own arrays,
    // and the counters of the other lights are untouched.
    EXPECT_EQ(o.blinkCounter[0], 62);
    EXPECT_EQ(o.BlinkDelay[0], 10);
    EXPECT_EQ(o.BlinkPause[0], 20);
    Set(o, PropertyId::BlinkPause4, IntKey(5));
    EXPECT_EQ(o.blinkCounter[3], 37);
    EXPECT_EQ(o.blinkCounter[1], 32);
    Set(o, PropertyId::BlinkNum, IntKey(9));  // four lights at most
    EXPECT_EQ(o.BlinkNum, 4);
    Set(o, PropertyId::BurstNum, IntKey(77));
    EXPECT_EQ(o.BurstNum, 4);
}

// A nonzero rotation raises the flag, but a later zero one only clears the speeds. Code that tests
// rotating may therefore meet an object whose Rotation is all zero.
TEST_F(PropertiesTest, ZeroRotationKeepsTheRotatingFlag) {
    KXObject o;
    Set(o, PropertyId::Rotation, Nums({0, 0, 0}));
    EXPECT_EQ(o.rotating, 0);
    Set(o, PropertyId::Rotation, Nums({0, 2.5, 0}));
    EXPECT_EQ(o.rotating, 1);
    EXPECT_EQ(o.Rotation[1], 0x28000);
    Set(o, PropertyId::Rotation, Nums({0, 0, 0}));
    EXPECT_EQ(o.rotating, 1);
    EXPECT_EQ(o.Rotation[1], 0);
}

TEST_F(PropertiesTest, GetterAppendsOneValueOfItsKind) {
    KXObject o;
    o.MaxSpeed = 0x28000;
    o.Hull = 35;
    o.SetName("Kestrel");
    DefKey k;
    // The fixed-point field is turned back into a plain number: 163840 / 65536 = 2.5. The value is
    // appended, so each read below starts with an empty key.
    o.GetPropertyValue(k, PropertyId::MaxSpeed);
    ASSERT_EQ(k.values.size(), 1u);
    EXPECT_EQ(k.values[0].type, engine::DEF_NUMBER);
    EXPECT_DOUBLE_EQ(k.values[0].number, 2.5);
    DefKey h;
    o.GetPropertyValue(h, PropertyId::Hull);
    ASSERT_EQ(h.values.size(), 1u);
    EXPECT_EQ(h.values[0].integer, 35);
    DefKey n;
    o.GetPropertyValue(n, PropertyId::Name);
    ASSERT_EQ(n.values.size(), 1u);
    EXPECT_EQ(n.values[0].text, "Kestrel");
    DefKey none;
    // These properties can't be read back: the key stays empty, so a caller has to check the size
    // before using values[0].
    o.GetPropertyValue(none, PropertyId::Position);
    o.GetPropertyValue(none, PropertyId::ExplosionTime);
    EXPECT_TRUE(none.values.empty());
}

TEST_F(PropertiesTest, TemplateSectionAppliesItsKeysInFileOrder) {
    engine::DefFile file;
    file.Parse(
        "[Fighter]\n"
        "Hull = 10\n"
        "BlinkDelay1 = 5\n"
        "Speed = _1.5\n"
        "Hull = 20\n"
        "BlinkDelay1 = 3\n"
        "Unknown = 4\n"
        "Name = \"Wasp\"\n");
    const engine::DefSection *section = file.FindSection("Fighter");
    ASSERT_NE(section, nullptr);
    KXObject o;
    // Repeated keys are applied one after another. For Hull the last one wins, giving 20, but the
    // blink delays add up: 32 + 5 + 3 = 40. Unknown has no id and changes nothing.
    for (const auto &occurrence : section->Occurrences())
        for (const auto &key : occurrence->keys) o.SetPropertyValue(*key, world::GetPropertyId(key->name), nullptr);
    EXPECT_EQ(o.Hull, 20);
    EXPECT_EQ(o.blinkCounter[0], 40);
    // The text _1.5 is read as the number 1.5; the underscore is not a minus sign.
    EXPECT_EQ(o.Speed, 0x18000);
    EXPECT_EQ(o.Name, "Wasp");
}

}  // namespace
