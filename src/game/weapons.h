#pragma once
// Weapon records: the lasers and missiles a mission offers, read from its weapon-system file
// ("missiles" and "lasers" sections, one key per weapon), the ship's built-in "lasergun", and
// the four weapon bays a battle fills with copies of them.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ptrarray.h"

namespace engine {
class DefFile;
}

namespace world {

enum WeaponKind : int32_t { WEAPON_LASER = 1, WEAPON_MISSILE = 2 };
// A laser's hit kind: HIT damages shield and hull, SYSTEM only the `System` points.
enum WeaponHitKind : int32_t { HIT_HULL = 1, HIT_SYSTEM = 2 };

constexpr int WEAPON_NAME_MAX = 63;  // characters of a weapon name
constexpr int WEAPON_BAYS = 4;       // bay 0 the laser gun, bays 1 to 3 from the default units
constexpr const char *LASER_GUN_NAME = "lasergun";
constexpr const char *SMART_BOMB_TEMPLATE = "SMARTBOMB";
constexpr int MISSILE_VALUES = 7;
constexpr int LASER_VALUES = 9;

struct WeaponRecord {
    int32_t kind = 0;  // WeaponKind
    std::string name;  // the weapon's key in the weapon-system file
    int32_t iconFrame = 0;
    std::u16string sound;  // lasers: the sound file played when it fires; empty for none
    int32_t hitKind = 0;   // lasers: WeaponHitKind
    int32_t colour = 0;    // lasers; the ship's packed laser colour is colour << 9
    int32_t power = 0;     // lasers: damage per bolt
    int32_t reserved = 0;  // lasers: kept, read by nothing
    int32_t lifetime = 0;  // lasers: shot lifetime in frames
    int32_t capacity = 0;  // missiles per load
    int32_t homing = 0;    // missiles: 1 homes on a locked target
    int32_t ammunition = 0;
    int32_t maxAmmunition = 0;
    int32_t indicatorFrames[3] = {};  // missiles: no lock, locking, locked; lasers: the first
    std::string launchTemplate;       // missiles: template of the missile object; empty for none
    int32_t ready = 1;                // a bay that is not ready cannot fire
    int32_t used = 1;                 // set whenever the bay fires; scripts read and clear it

    bool IsSmartBomb() const { return kind == WEAPON_MISSILE && launchTemplate == SMART_BOMB_TEMPLATE; }
};

using WeaponList = engine::PtrArray<WeaponRecord>;
using WeaponBays = std::array<std::unique_ptr<WeaponRecord>, WEAPON_BAYS>;

// The record of the weapon keyed name in the file's "missiles" section, else in "lasers"
// (first occurrence, name compared ignoring case); null when neither has it. An entry with
// fewer values than its section gives (7, 9) also yields null and says so in *problem.
std::unique_ptr<WeaponRecord> ReadWeaponRecord(const engine::DefFile &weapons, std::string_view name,
                                               std::string *problem);
// Appends a record for every name found, in order; names the file lacks are left out (so the
// later weapons move up). Each short entry adds a line to *problems.
void BuildWeaponList(const engine::DefFile &weapons, const std::vector<std::string> &names, WeaponList &list,
                     std::string *problems);
// The "lasergun" entry of the "lasers" section, or null (with *problem) when it is missing,
// short, or is not in the lasers section.
std::unique_ptr<WeaponRecord> ReadLaserGun(const engine::DefFile &weapons, std::string *problem);

// The first record whose name equals name exactly, or null. The list keeps it.
WeaponRecord *FindWeapon(const WeaponList &list, std::string_view name);
// A new record with every field of record, its texts copied.
std::unique_ptr<WeaponRecord> CloneWeaponRecord(const WeaponRecord &record);
// Releases the record's texts (the sound and the launch template); the caller frees the record.
void FreeWeaponRecord(WeaponRecord &record);

// Empty when the default units fit the list: bays 1 and 2 name entries of it, bay 3 one of it
// or -1 (empty). Otherwise the reason, for the battle to show when it refuses to start.
std::string CheckDefaultUnits(const WeaponList &list, const int32_t defaultUnits[3]);
// The battle's bays: bay 0 a clone of the laser gun, bays 1 to 3 clones of the list entries
// the default units name (bay 3 empty for -1). False, with the bays left empty and the reason
// in *error, when there is no laser gun or the default units do not fit the list.
bool SetupWeaponBays(const WeaponRecord *laserGun, const WeaponList &list, const int32_t defaultUnits[3],
                     WeaponBays &bays, std::string *error);

}  // namespace world
