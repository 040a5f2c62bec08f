#pragma once
// The property vocabulary of the game objects: every setting from a template, a mission file,
// a script's SetProperty call or a script's indexed write arrives as a property id with the
// values of a definition key. The table maps names to ids; the setters and getters live with
// the object classes (KXObject::SetPropertyValue and its overrides).

#include <cstdint>
#include <string_view>

#include "engine/files/defvalue.h"
#include "render3d/math/fixedmath.h"
#include "render3d/math/vec3.h"
#include "render3d/math/vec64.h"

namespace world {

enum class PropertyId : int32_t {
    None = -1,
    Model = 1,
    MaxShield = 2,
    MaxSpeed = 3,
    Speed = 4,
    IsCollide = 5,
    ExplosionTime = 6,
    HitTime = 7,
    ExplosionAnim = 8,
    HitAnim = 9,
    Accel = 10,
    MaxDx = 11,
    MaxDz = 12,
    ShieldCharge = 13,
    FireRate = 14,
    GunNum = 15,
    FireMode = 16,
    LTTL = 17,
    Rotation = 18,
    Position = 19,
    Valid = 20,
    LaserPower = 21,
    Matrix = 22,
    Shield = 23,
    Group = 24,
    EnemyGroup = 25,
    AttackDist = 26,
    TurnDist = 27,
    RadarColor = 28,
    Name = 29,
    LaserColor = 30,
    ObjectFlag = 31,
    HitRadius = 32,
    ExplosionRadius = 33,
    MaxFaceSize = 34,
    BurstNum = 35,
    BurstPos1 = 36,
    BurstPos2 = 37,
    BurstPos3 = 38,
    BurstAnim = 39,
    BurstRadius = 40,
    LockTime = 41,
    UnlockTime = 42,
    Hull = 43,
    System = 44,
    MaxHull = 45,
    MaxSystem = 46,
    ExplosionPower = 47,
    IsActive = 48,
    TTL = 49,
    HasSecondaryWeaponBay = 50,
    Description1 = 51,
    Description2 = 52,
    Description3 = 53,
    Description4 = 54,
    MissileCapacity = 55,
    Cockpit = 56,
    IsLaserHit = 57,
    HUDIcon = 58,
    Cargo = 59,
    EvasionCloseDistance = 60,
    EvasionFarDistance = 61,
    MissileName = 62,
    MissileNum = 63,
    UseMissile = 64,
    HealShield = 65,
    ScanRadius = 66,
    AIStatus = 67,
    JumpDir = 68,
    DescName = 69,
    TargetObj = 70,
    BurstPos4 = 71,
    Unnamed72 = 72,
    GunSeed = 73,
    ShieldHit = 74,
    GoodGuy = 75,
    LaserSound = 76,
    NextAIState = 77,
    RocketSpr = 78,
    TimerDamage = 79,
    TargetSpeed = 80,
    IsLongExplosion = 81,
    ExplosionVolume = 82,  // no name: set by code only
    PlayerCanShootMe = 83,
    Unnamed84 = 84,
    TargetType = 85,
    CollisionDamage = 86,
    GetTargetDistance = 87,
    SetWeaponBay = 88,
    CanUseWeapons = 89,
    LastAttackWeapon = 90,
    RenderObject = 91,
    PlaySound = 92,
    PlayerKillMe = 93,
    NotCollide = 94,
    Invulnerable = 95,
    NoLaserCollide = 96,
    Bay1Used = 100,
    Bay2Used = 101,
    Bay3Used = 102,
    Bay4Used = 103,
    BlinkNum = 104,
    BlinkRadius = 105,
    BlinkPos1 = 106,
    BlinkPos2 = 107,
    BlinkPos3 = 108,
    BlinkPos4 = 109,
    BlinkDelay1 = 110,
    BlinkDelay2 = 111,
    BlinkDelay3 = 112,
    BlinkDelay4 = 113,
    BlinkPause1 = 114,
    BlinkPause2 = 115,
    BlinkPause3 = 116,
    BlinkPause4 = 117,
    BlinkAnim = 118,
    BlinkDelta = 119,
};

constexpr int32_t PROPERTY_ID_MAX = 119;

struct PropertyKeyEntry {
    const char *name;
    PropertyId id;
};

// The 113 named properties in their lookup order, closed by {nullptr, PropertyId::None}.
extern const PropertyKeyEntry PropertyKeyTable[];
constexpr int PROPERTY_NAME_COUNT = 113;

// The id of the first row whose name equals name (letter case counts), or PropertyId::None.
PropertyId GetPropertyId(std::string_view name);

// Readers of a property key's values by position (value k is the k-th value of the key). Each
// answers false, and leaves out alone, when the key has no value k or value k is of another
// kind: the setters then ignore the key.
namespace propvalue {
// An integer value (types 1 and 5).
bool Int(const engine::DefKey &key, int k, int32_t &out);
// A number value as 16.16: the double x 65536 truncated toward zero (and kept in 32 bits).
bool Fixed(const engine::DefKey &key, int k, render3d::Fixed &out);
// A number value as a 64-bit 16.16 position component.
bool Fixed64(const engine::DefKey &key, int k, int64_t &out);
// A number value as a double.
bool Number(const engine::DefKey &key, int k, double &out);
// A string value (valid while the key lives).
bool String(const engine::DefKey &key, int k, std::string_view &out);
// Three numbers k, k + 1, k + 2 as a 16.16 vector; false unless all three are numbers.
bool Vector(const engine::DefKey &key, int k, render3d::Vec3 &out);
// A flag: 1 when the integer equals 1, else 0.
bool Flag(const engine::DefKey &key, int k, int32_t &out);
}  // namespace propvalue

}  // namespace world
