/*
 * Turns the weapon entries of a definition file into WeaponRecord objects and fills a ship's bays
 * from them. An entry is looked up among the missiles, then the lasers, and is read only when all
 * its values are present; a short one gives a problem text and no record. BuildWeaponList gathers
 * the mission's weapons, and SetupWeaponBays checks the default units against that list before it
 * loads anything. Bays get copies, so changing or freeing a bay's record leaves the list alone.
 * The laser gun is read separately under its fixed name and goes into bay 0.
 */
#include "game/weapons.h"

#include "engine/core/textutil.h"
#include "engine/files/deffile.h"

namespace world {

namespace {

constexpr const char *MISSILES = "missiles";
constexpr const char *LASERS = "lasers";

const engine::DefKey *FindEntry(const engine::DefFile &weapons, const char *section, std::string_view name) {
    return weapons.FindKey(section, 0, name);
}

// The index of the first of the values 'first' to count - 1 that the key lacks, or -1.
int MissingValue(const engine::DefKey &key, int first, int count) {
    // With first 0, a line that holds five values gives 5 when more are wanted.
    for (int i = first; i < count; ++i)
        if (!key.GetValue(i)) return i;
    return -1;
}

int32_t IntValue(const engine::DefKey &key, int index) {
    const engine::DefValue *v = key.GetValue(index);
    // The readers check for missing values first, so the 0 for an absent one is only a fallback.
    return v ? v->AsInt(0) : 0;
}

std::string TextValue(const engine::DefKey &key, int index) {
    const engine::DefValue *v = key.GetValue(index);
    return v ? std::string(v->AsString("")) : std::string();
}

// The value number in this text counts from 0, like the indexes in the readers below.
std::string ShortEntry(const char *section, const std::string &name, int missing, int count) {
    return "weapon \"" + name + "\" in [" + section + "] lacks value " + std::to_string(missing) + " of " +
           std::to_string(count);
}

std::unique_ptr<WeaponRecord> NewRecord(const engine::DefKey &key) {
    auto record = std::make_unique<WeaponRecord>();
    // FindWeapon compares with this shortened name, not with the full one of the file.
    record->name = key.name.substr(0, WEAPON_NAME_MAX);
    return record;
}

std::unique_ptr<WeaponRecord> ReadMissile(const engine::DefKey &key, std::string *problem) {
    const int missing = MissingValue(key, 0, MISSILE_VALUES);
    if (missing >= 0) {
        if (problem) *problem = ShortEntry(MISSILES, key.name, missing, MISSILE_VALUES);
        return nullptr;
    }
    auto record = NewRecord(key);
    record->kind = WEAPON_MISSILE;
    record->iconFrame = IntValue(key, 0);
    record->capacity = IntValue(key, 1);
    record->launchTemplate = TextValue(key, 2);
    for (int i = 0; i < 3; ++i) record->indicatorFrames[i] = IntValue(key, 3 + i);
    // Only 1 means homing; any other number is stored as 0.
    record->homing = IntValue(key, 6) == 1 ? 1 : 0;
    return record;
}

std::unique_ptr<WeaponRecord> ReadLaser(const engine::DefKey &key, std::string *problem) {
    // Value 0 is not read, but a line without it has lost its positions as well.
    const int missing = MissingValue(key, 0, LASER_VALUES);
    if (missing >= 0) {
        if (problem) *problem = ShortEntry(LASERS, key.name, missing, LASER_VALUES);
        return nullptr;
    }
    auto record = NewRecord(key);
    record->kind = WEAPON_LASER;
    record->iconFrame = IntValue(key, 1);
    // Every number but HIT_HULL is taken as HIT_SYSTEM, so the record holds one of these two.
    record->hitKind = IntValue(key, 2) == HIT_HULL ? HIT_HULL : HIT_SYSTEM;
    record->power = IntValue(key, 3);
    record->lifetime = IntValue(key, 4);
    record->colour = IntValue(key, 5);
    record->reserved = IntValue(key, 6);
    // A laser fills only the first indicator frame; the other two keep the record's defaults.
    record->indicatorFrames[0] = IntValue(key, 7);
    record->sound = engine::NarrowToWide(TextValue(key, 8));
    return record;
}

}  // namespace

std::unique_ptr<WeaponRecord> ReadWeaponRecord(const engine::DefFile &weapons, std::string_view name,
                                               std::string *problem) {
    // A name present in both sections gives the missile. If that entry is short, the result is
    // null and the lasers are not tried.
    if (const engine::DefKey *key = FindEntry(weapons, MISSILES, name)) return ReadMissile(*key, problem);
    if (const engine::DefKey *key = FindEntry(weapons, LASERS, name)) return ReadLaser(*key, problem);
    // An unknown name leaves *problem untouched, which sets it apart from a short entry.
    return nullptr;
}

void BuildWeaponList(const engine::DefFile &weapons, const std::vector<std::string> &names, WeaponList &list,
                     std::string *problems) {
    for (const std::string &name : names) {
        // Fresh for each name, so a text left by one entry is not reported again for the next.
        std::string problem;
        std::unique_ptr<WeaponRecord> record = ReadWeaponRecord(weapons, name, &problem);
        if (record)
            list.Add(record.release());
        else if (!problem.empty() && problems)
            *problems += (problems->empty() ? "" : "\n") + problem;
    }
}

std::unique_ptr<WeaponRecord> ReadLaserGun(const engine::DefFile &weapons, std::string *problem) {
    const engine::DefKey *key = FindEntry(weapons, LASERS, LASER_GUN_NAME);
    if (!key) {
        // Unlike an unknown name in ReadWeaponRecord, a missing laser gun is reported, because
        // SetupWeaponBays fails without one.
        if (problem) *problem = "the weapon system has no \"lasergun\" in [lasers]";
        return nullptr;
    }
    return ReadLaser(*key, problem);
}

WeaponRecord *FindWeapon(const WeaponList &list, std::string_view name) {
    // The first match in list order wins when a name occurs twice.
    for (WeaponRecord *record : list)
        if (record->name == name) return record;
    return nullptr;
}

std::unique_ptr<WeaponRecord> CloneWeaponRecord(const WeaponRecord &record) {
    return std::make_unique<WeaponRecord>(record);
}

void FreeWeaponRecord(WeaponRecord &record) {
    record.sound.clear();
    // clear() alone keeps the buffer; this asks the string to give it back. The name and the
    // numbers of the record stay.
    record.sound.shrink_to_fit();
    record.launchTemplate.clear();
    record.launchTemplate.shrink_to_fit();
}

std::string CheckDefaultUnits(const WeaponList &list, const int32_t defaultUnits[3]) {
    const int count = list.Count();
    for (int bay = 0; bay < 3; ++bay) {
        const int32_t unit = defaultUnits[bay];
        if (unit >= 0 && unit < count) continue;
        // Only the third unit may be -1, which leaves its bay empty.
        if (bay == 2 && unit == -1) continue;
        // The units are indexes from 0 but are shown from 1: unit 4 with three weapons reads as 5
        // of 3. Only the first bad unit is reported.
        return "\"DefaultUnits\" value " + std::to_string(bay + 1) + " is " + std::to_string(unit + 1) +
               ", but the mission offers " + std::to_string(count) + " weapon" + (count == 1 ? "" : "s");
    }
    return {};
}

bool SetupWeaponBays(const WeaponRecord *laserGun, const WeaponList &list, const int32_t defaultUnits[3],
                     WeaponBays &bays, std::string *error) {
    // Emptied before the checks, so a failed setup leaves no weapon from an earlier one.
    for (auto &bay : bays) bay.reset();
    // This check also keeps the list indexes below in range.
    std::string why = laserGun ? CheckDefaultUnits(list, defaultUnits) : "the mission has no laser gun";
    if (!why.empty()) {
        if (error) *error = why;
        return false;
    }
    bays[0] = CloneWeaponRecord(*laserGun);
    // Bay n takes unit n - 1: units 0, 2 and -1 put list entry 0 in bay 1 and entry 2 in bay 2,
    // and leave bay 3 empty. The same unit in two bays gives two separate records.
    for (int bay = 1; bay < WEAPON_BAYS; ++bay)
        if (defaultUnits[bay - 1] >= 0) bays[bay] = CloneWeaponRecord(*list[defaultUnits[bay - 1]]);
    return true;
}

}  // namespace world
