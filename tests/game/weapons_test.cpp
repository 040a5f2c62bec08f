/*
 * Checks how weapon records are read out of a weapon-system text and how the bays are filled from
 * them. WeaponFile parses a text into a DefFile, BuildWeaponList picks records from it by name,
 * and ReadLaserGun reads the gun separately. SetupWeaponBays then takes the gun, the list and
 * three zero-based entries and fills four bays, the gun in the first. Names that yield no record
 * are left out, so an entry counts the records found, not the names asked for. Problems and
 * refusals come back as exact texts, which the tests compare.
 */
#include "game/weapons.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/files/deffile.h"
#include "lib/missionwriter.h"

using namespace world;

namespace {

// A weapon-system file with the game's constants, written by our writer.
struct WeaponFile {
    explicit WeaponFile(const tools::WeaponSystemData &data) { Parse(tools::WriteWeaponSystemFile(data)); }
    explicit WeaponFile(const std::string &text) { Parse(text); }
    void Parse(const std::string &text) {
        // The texts use HIT, EMP, TRUE and FALSE as bare words, so their values are defined before
        // the text is parsed.
        def.DefineConstant("HIT", 1);
        def.DefineConstant("EMP", 2);
        def.DefineConstant("TRUE", 1);
        def.DefineConstant("FALSE", 0);
        def.Parse(text);
    }
    engine::DefFile def;
};

tools::WeaponSystemData Weapons() {
    tools::WeaponSystemData w;
    // In order: name, icon frame, capacity, launch template, three indicator frames, homing. The
    // lasers below hold name, icon frame, EMP or not, power, lifetime, colour, the reserved value,
    // one indicator frame and the sound.
    w.missiles.push_back({"A", 3, 8, "Missile", {10, 11, 12}, true});
    w.missiles.push_back({"C", 4, 12, "SMARTBOMB", {13, 14, 15}, false});
    w.lasers.push_back({"lasergun", 0, false, 10, 40, 0x040404, 7, 20, "sounds\\laser.wav"});
    w.lasers.push_back({"Ion", 2, true, 25, 35, 0x020408, 0, 22, "sounds\\ion.wav"});
    return w;
}

std::vector<std::string> Names(const WeaponList &list) {
    std::vector<std::string> out;
    for (const WeaponRecord *r : list) out.push_back(r->name);
    return out;
}

}  // namespace

TEST(Weapons, RecordsTakeEveryValueOfTheirSection) {
    WeaponFile file(Weapons());
    WeaponList list;
    std::string problems;
    // The names mix the two sections on purpose: the list must follow the order asked for, with
    // the laser between the missiles, not the order of the file.
    BuildWeaponList(file.def, {"A", "Ion", "C"}, list, &problems);
    EXPECT_EQ(problems, "");
    ASSERT_EQ(list.Count(), 3);

    const WeaponRecord &a = *list[0];
    EXPECT_EQ(a.kind, WEAPON_MISSILE);
    EXPECT_EQ(a.name, "A");
    EXPECT_EQ(a.iconFrame, 3);
    EXPECT_EQ(a.capacity, 8);
    EXPECT_EQ(a.launchTemplate, "Missile");
    EXPECT_EQ(a.indicatorFrames[0], 10);
    EXPECT_EQ(a.indicatorFrames[1], 11);
    EXPECT_EQ(a.indicatorFrames[2], 12);
    EXPECT_EQ(a.homing, 1);
    EXPECT_TRUE(a.sound.empty());
    // A missile entry has no value for ready or used; both start at 1 for a record that was read.
    EXPECT_EQ(a.ready, 1);
    EXPECT_EQ(a.used, 1);
    EXPECT_FALSE(a.IsSmartBomb());

    const WeaponRecord &ion = *list[1];
    EXPECT_EQ(ion.kind, WEAPON_LASER);
    EXPECT_EQ(ion.iconFrame, 2);
    EXPECT_EQ(ion.hitKind, HIT_SYSTEM);  // an EMP laser drains System
    EXPECT_EQ(ion.power, 25);
    EXPECT_EQ(ion.lifetime, 35);
    EXPECT_EQ(ion.colour, 0x020408);
    // A laser has a single indicator frame, and it lands in the first of the three slots.
    EXPECT_EQ(ion.indicatorFrames[0], 22);
    EXPECT_EQ(ion.sound, u"sounds\\ion.wav");
    EXPECT_TRUE(ion.launchTemplate.empty());

    EXPECT_EQ(list[2]->homing, 0);
    EXPECT_TRUE(list[2]->IsSmartBomb());

    std::unique_ptr<WeaponRecord> gun = ReadLaserGun(file.def, &problems);
    ASSERT_TRUE(gun);
    EXPECT_EQ(gun->hitKind, HIT_HULL);
    EXPECT_EQ(gun->reserved, 7);
    EXPECT_EQ(FindWeapon(list, "lasergun"), nullptr);  // the gun is not part of the list
}

TEST(Weapons, HitKindsOtherThanHitDrainSystem) {
    // Any hit value but HIT (1) is stored as 2.
    const struct {
        const char *value;
        int32_t kind;
    } cases[] = {{"HIT", HIT_HULL}, {"1", HIT_HULL}, {"EMP", HIT_SYSTEM}, {"0", HIT_SYSTEM}, {"7", HIT_SYSTEM}};
    for (const auto &c : cases) {
        // The kind is the third of the nine values; the others only fill up the entry, since a
        // short one would give no record.
        WeaponFile file(std::string("[lasers]\nL = 0, 1, ") + c.value + ", 5, 6, 7, 8, 9, \"s.wav\"\n");
        std::unique_ptr<WeaponRecord> r = ReadWeaponRecord(file.def, "L", nullptr);
        ASSERT_TRUE(r) << c.value;
        EXPECT_EQ(r->hitKind, c.kind) << c.value;
    }
}

TEST(Weapons, MissingNamesShiftTheListAndMissilesComeFirst) {
    // B is in neither section: the list is A, C, and "DefaultUnits" 2 names C.
    WeaponFile file(Weapons());
    WeaponList list;
    BuildWeaponList(file.def, {"A", "B", "C"}, list, nullptr);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"A", "C"}));
    // These are the file's values less one, so "DefaultUnits" 2 is stored as 1 and 0 as -1. Entry
    // 1 of the shortened list is C; had B kept a place, it would have been B.
    const int32_t units[3] = {1, 0, -1};
    WeaponRecord gun;
    WeaponBays bays;
    ASSERT_TRUE(SetupWeaponBays(&gun, list, units, bays, nullptr));
    EXPECT_EQ(bays[1]->name, "C");

    // A name in both sections is the missile.
    WeaponFile both("[missiles]\nX = 1, 2, \"T\", 3, 4, 5, TRUE\n[lasers]\nX = 0, 1, HIT, 5, 6, 7, 8, 9, \"s\"\n");
    std::unique_ptr<WeaponRecord> x = ReadWeaponRecord(both.def, "X", nullptr);
    ASSERT_TRUE(x);
    EXPECT_EQ(x->kind, WEAPON_MISSILE);
}

TEST(Weapons, ShortEntriesAndAMissingLaserGunAreReported) {
    // Each entry stops early: the missile has three of its seven values, the laser eight of nine,
    // lacking only the sound. The reports number values from zero, so the first one missing is
    // value 3 and value 8.
    WeaponFile file("[missiles]\nShort = 1, 2, \"T\"\n[lasers]\nLaser = 0, 1, HIT, 5, 6, 7, 8, 9\n");
    WeaponList list;
    std::string problems;
    BuildWeaponList(file.def, {"Short", "Laser"}, list, &problems);
    // A short entry gives no record at all instead of one partly filled, and both reports gather
    // in the same string.
    EXPECT_EQ(list.Count(), 0);
    EXPECT_NE(problems.find("\"Short\" in [missiles] lacks value 3 of 7"), std::string::npos) << problems;
    EXPECT_NE(problems.find("\"Laser\" in [lasers] lacks value 8 of 9"), std::string::npos) << problems;

    std::string problem;
    EXPECT_FALSE(ReadLaserGun(file.def, &problem));
    EXPECT_EQ(problem, "the weapon system has no \"lasergun\" in [lasers]");
    // A "lasergun" among the missiles is not the gun.
    WeaponFile missile("[missiles]\nlasergun = 1, 2, \"T\", 3, 4, 5, TRUE\n");
    EXPECT_FALSE(ReadLaserGun(missile.def, &problem));
}

TEST(Weapons, CloneAndFreeLeaveTheListRecordIntact) {
    WeaponFile file(Weapons());
    WeaponList list;
    BuildWeaponList(file.def, {"A", "Ion"}, list, nullptr);
    // A missile has a launch template and no sound, a laser the reverse, so the two records
    // together cover both strings.
    for (WeaponRecord *original : list) {
        const WeaponRecord before = *original;
        std::unique_ptr<WeaponRecord> clone = CloneWeaponRecord(*original);
        EXPECT_EQ(clone->name, original->name);
        EXPECT_EQ(clone->sound, original->sound);
        EXPECT_EQ(clone->launchTemplate, original->launchTemplate);
        clone->ammunition = 99;
        // Freeing empties the strings but not the memory of the record, which the unique_ptr still
        // owns; that is why the clone can be read afterwards.
        FreeWeaponRecord(*clone);
        EXPECT_TRUE(clone->sound.empty());
        EXPECT_TRUE(clone->launchTemplate.empty());
        EXPECT_EQ(original->sound, before.sound);
        EXPECT_EQ(original->launchTemplate, before.launchTemplate);
        EXPECT_EQ(original->ammunition, before.ammunition);
    }
}

TEST(Weapons, BaysFollowTheDefaultUnitsOrRefuse) {
    WeaponFile file(Weapons());
    WeaponList list;
    BuildWeaponList(file.def, {"A", "Ion", "C"}, list, nullptr);
    std::unique_ptr<WeaponRecord> gun = ReadLaserGun(file.def, nullptr);

    // "DefaultUnits" 2, 1, 0: bay 1 entry 1, bay 2 entry 0, bay 3 empty.
    const int32_t units[3] = {1, 0, -1};
    WeaponBays bays;
    std::string error;
    ASSERT_TRUE(SetupWeaponBays(gun.get(), list, units, bays, &error)) << error;
    EXPECT_EQ(bays[0]->name, "lasergun");
    // The bays hold clones, so what a bay does to its record cannot reach the gun or the list.
    EXPECT_NE(bays[0].get(), gun.get());
    EXPECT_EQ(bays[1]->name, "Ion");
    EXPECT_NE(bays[1].get(), list[1]);
    EXPECT_EQ(bays[2]->name, "A");
    EXPECT_EQ(bays[3], nullptr);

    // The messages show the file's value, one more than the unit: unit 3 is reported as 4. An
    // empty bay (-1) is accepted for the third unit above but refused for the first. The same
    // entry may fill several bays, as {2, 2, 2} does.
    const struct {
        int32_t units[3];
        const char *error;  // null: accepted
    } cases[] = {
        {{0, 1, 2}, nullptr},
        {{2, 2, 2}, nullptr},
        {{-1, 0, 0}, "\"DefaultUnits\" value 1 is 0, but the mission offers 3 weapons"},
        {{0, 3, -1}, "\"DefaultUnits\" value 2 is 4, but the mission offers 3 weapons"},
        {{0, 0, 3}, "\"DefaultUnits\" value 3 is 4, but the mission offers 3 weapons"},
        {{0, 0, -2}, "\"DefaultUnits\" value 3 is -1, but the mission offers 3 weapons"},
    };
    for (const auto &c : cases) {
        error.clear();
        const bool ok = SetupWeaponBays(gun.get(), list, c.units, bays, &error);
        EXPECT_EQ(ok, c.error == nullptr) << c.units[0] << c.units[1] << c.units[2];
        if (c.error) {
            EXPECT_EQ(error, c.error);
            // The accepted cases run first and leave the bays filled, so this also shows that a
            // refusal empties all of them, the gun's included.
            for (const auto &bay : bays) EXPECT_EQ(bay, nullptr);
        }
    }
    EXPECT_FALSE(SetupWeaponBays(nullptr, list, units, bays, &error));
    EXPECT_EQ(error, "the mission has no laser gun");
    WeaponList empty;
    // With an empty list even the first unit is out of range: unit 1 is reported as value 2 of 0
    // weapons.
    EXPECT_FALSE(SetupWeaponBays(gun.get(), empty, units, bays, &error));
    EXPECT_EQ(error, "\"DefaultUnits\" value 1 is 2, but the mission offers 0 weapons");
}
