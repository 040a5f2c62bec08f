/*
 * Turns named properties into fields of a game object and fields back into values. A name is
 * looked up in one table to give an id, and the id selects a case in the base setter or getter.
 * The setter takes its arguments from a key through typed readers that leave their output alone on
 * failure, so a missing or wrongly typed value keeps the old field. Script calls use the same
 * path: their single value is wrapped as a one-value key, and their strings are released once the
 * setter is done.
 */
#include "objects/properties.h"

#include <cmath>
#include <limits>

#include "engine/image/colorconvert.h"
#include "engine/sprite/spriteanim.h"
#include "game/scene.h"
#include "objects/effects.h"
#include "objects/kxobject.h"
#include "render3d/math/mathtables.h"
#include "script/scriptvalue.h"

namespace world {

using engine::DefKey;
using engine::DefValue;
using render3d::Fixed;
using render3d::Vec3;

// The row with the null name ends the search in GetPropertyId and must stay last. ExplosionVolume
// has a case in the setter but no row, so it is reached by its id and not by a name.
const PropertyKeyEntry PropertyKeyTable[] = {
    {"Model", PropertyId::Model},
    {"MaxShield", PropertyId::MaxShield},
    {"MaxSpeed", PropertyId::MaxSpeed},
    {"Speed", PropertyId::Speed},
    {"IsCollide", PropertyId::IsCollide},
    {"NoLaserCollide", PropertyId::NoLaserCollide},
    {"ExplosionTime", PropertyId::ExplosionTime},
    {"HitTime", PropertyId::HitTime},
    {"ExplosionAnim", PropertyId::ExplosionAnim},
    {"HitAnim", PropertyId::HitAnim},
    {"Accel", PropertyId::Accel},
    {"MaxDx", PropertyId::MaxDx},
    {"MaxDz", PropertyId::MaxDz},
    {"ShieldCharge", PropertyId::ShieldCharge},
    {"FireRate", PropertyId::FireRate},
    {"GunNum", PropertyId::GunNum},
    {"FireMode", PropertyId::FireMode},
    {"LTTL", PropertyId::LTTL},
    {"Rotation", PropertyId::Rotation},
    {"Position", PropertyId::Position},
    {"Valid", PropertyId::Valid},
    {"LaserPower", PropertyId::LaserPower},
    {"Matrix", PropertyId::Matrix},
    {"Shield", PropertyId::Shield},
    {"Group", PropertyId::Group},
    {"EnemyGroup", PropertyId::EnemyGroup},
    {"AttackDist", PropertyId::AttackDist},
    {"TurnDist", PropertyId::TurnDist},
    {"RadarColor", PropertyId::RadarColor},
    {"Name", PropertyId::Name},
    {"LaserColor", PropertyId::LaserColor},
    {"ObjectFlag", PropertyId::ObjectFlag},
    {"HitRadius", PropertyId::HitRadius},
    {"ExplosionRadius", PropertyId::ExplosionRadius},
    {"MaxFaceSize", PropertyId::MaxFaceSize},
    {"BurstNum", PropertyId::BurstNum},
    {"BurstPos1", PropertyId::BurstPos1},
    {"BurstPos2", PropertyId::BurstPos2},
    {"BurstPos3", PropertyId::BurstPos3},
    {"BurstAnim", PropertyId::BurstAnim},
    {"BurstRadius", PropertyId::BurstRadius},
    {"LockTime", PropertyId::LockTime},
    {"UnlockTime", PropertyId::UnlockTime},
    {"Hull", PropertyId::Hull},
    {"System", PropertyId::System},
    {"MaxHull", PropertyId::MaxHull},
    {"MaxSystem", PropertyId::MaxSystem},
    {"ExplosionPower", PropertyId::ExplosionPower},
    {"IsActive", PropertyId::IsActive},
    {"TTL", PropertyId::TTL},
    {"HasSecondaryWeaponBay", PropertyId::HasSecondaryWeaponBay},
    {"Description1", PropertyId::Description1},
    {"Description2", PropertyId::Description2},
    {"Description3", PropertyId::Description3},
    {"Description4", PropertyId::Description4},
    {"MissileCapacity", PropertyId::MissileCapacity},
    {"Cockpit", PropertyId::Cockpit},
    {"IsLaserHit", PropertyId::IsLaserHit},
    {"HUDIcon", PropertyId::HUDIcon},
    {"Cargo", PropertyId::Cargo},
    {"EvasionCloseDistance", PropertyId::EvasionCloseDistance},
    {"EvasionFarDistance", PropertyId::EvasionFarDistance},
    {"MissileName", PropertyId::MissileName},
    {"MissileNum", PropertyId::MissileNum},
    {"UseMissile", PropertyId::UseMissile},
    {"HealShield", PropertyId::HealShield},
    {"ScanRadius", PropertyId::ScanRadius},
    {"AIStatus", PropertyId::AIStatus},
    {"JumpDir", PropertyId::JumpDir},
    {"DescName", PropertyId::DescName},
    {"TargetObj", PropertyId::TargetObj},
    {"BurstPos4", PropertyId::BurstPos4},
    {"GunSeed", PropertyId::GunSeed},
    {"ShieldHit", PropertyId::ShieldHit},
    {"GoodGuy", PropertyId::GoodGuy},
    {"LaserSound", PropertyId::LaserSound},
    {"NextAIState", PropertyId::NextAIState},
    {"RocketSpr", PropertyId::RocketSpr},
    {"TimerDamage", PropertyId::TimerDamage},
    {"TargetSpeed", PropertyId::TargetSpeed},
    {"IsLongExplosion", PropertyId::IsLongExplosion},
    {"PlayerCanShootMe", PropertyId::PlayerCanShootMe},
    {"TargetType", PropertyId::TargetType},
    {"CollisionDamage", PropertyId::CollisionDamage},
    {"GetTargetDistance", PropertyId::GetTargetDistance},
    {"SetWeaponBay", PropertyId::SetWeaponBay},
    {"CanUseWeapons", PropertyId::CanUseWeapons},
    {"LastAttackWeapon", PropertyId::LastAttackWeapon},
    {"RenderObject", PropertyId::RenderObject},
    {"PlaySound", PropertyId::PlaySound},
    {"PlayerKillMe", PropertyId::PlayerKillMe},
    {"Bay1Used", PropertyId::Bay1Used},
    {"Bay2Used", PropertyId::Bay2Used},
    {"Bay3Used", PropertyId::Bay3Used},
    {"Bay4Used", PropertyId::Bay4Used},
    {"NotCollide", PropertyId::NotCollide},
    {"Invulnerable", PropertyId::Invulnerable},
    {"BlinkNum", PropertyId::BlinkNum},
    {"BlinkRadius", PropertyId::BlinkRadius},
    {"BlinkPos1", PropertyId::BlinkPos1},
    {"BlinkPos2", PropertyId::BlinkPos2},
    {"BlinkPos3", PropertyId::BlinkPos3},
    {"BlinkPos4", PropertyId::BlinkPos4},
    {"BlinkDelay1", PropertyId::BlinkDelay1},
    {"BlinkDelay2", PropertyId::BlinkDelay2},
    {"BlinkDelay3", PropertyId::BlinkDelay3},
    {"BlinkDelay4", PropertyId::BlinkDelay4},
    {"BlinkPause1", PropertyId::BlinkPause1},
    {"BlinkPause2", PropertyId::BlinkPause2},
    {"BlinkPause3", PropertyId::BlinkPause3},
    {"BlinkPause4", PropertyId::BlinkPause4},
    {"BlinkAnim", PropertyId::BlinkAnim},
    {"BlinkDelta", PropertyId::BlinkDelta},
    {nullptr, PropertyId::None},
};
// The extra one is the closing row. A name added without raising PROPERTY_NAME_COUNT stops the
// build here.
static_assert(sizeof(PropertyKeyTable) / sizeof(PropertyKeyTable[0]) == PROPERTY_NAME_COUNT + 1);

// Names are case-sensitive, and one shorter than two characters gives None. "Shield" passes the
// filter on the row "ShieldCharge" but fails the full comparison there, so the search goes on to
// its own row. The filter reads two characters of every row, so a row name must have at least two.
PropertyId GetPropertyId(std::string_view name) {
    // The first two characters filter the rows before the whole names are compared.
    for (const PropertyKeyEntry *row = PropertyKeyTable; row->name; ++row) {
        const std::string_view rowName(row->name);
        if (name.size() < 2 || rowName[0] != name[0] || rowName[1] != name[1]) continue;
        if (rowName == name) return row->id;
    }
    return PropertyId::None;
}

// --- value readers -----------------------------------------------------------------------

namespace propvalue {

namespace {

// The result points into the key's own list, so it holds only while the key lives and its values
// are not changed. An index outside the list gives null, which the readers turn into false.
const DefValue *At(const DefKey &key, int k) {
    if (k < 0 || static_cast<size_t>(k) >= key.values.size()) return nullptr;
    return &key.values[static_cast<size_t>(k)];
}

// A number as 64-bit 16.16, truncated toward zero and held inside the 64-bit range (a NaN
// reads as 0).
int64_t ToFixed64(double v) {
    const double scaled = v * 65536.0;
    if (!(scaled == scaled)) return 0;
    // Converting a double outside the 64-bit range is undefined in C++, so the value is held just
    // below 2^63, about 9.22e18, before the cast.
    constexpr double LIMIT = 9.2e18;
    if (scaled >= LIMIT) return static_cast<int64_t>(LIMIT);
    if (scaled <= -LIMIT) return -static_cast<int64_t>(LIMIT);
    return static_cast<int64_t>(scaled);
}

}  // namespace

// A value of no kind (the script bridge's other types) reads as 0 for integers and numbers.
bool Int(const DefKey &key, int k, int32_t &out) {
    // On false, out is not written. The setter depends on this where it passes a field straight
    // in: a missing value leaves that field as it was. A value with a fraction is of another kind
    // and is refused, not rounded.
    const DefValue *v = At(key, k);
    if (!v) return false;
    if (v->type == engine::DEF_NONE) {
        out = 0;
        return true;
    }
    if (!v->IsInt()) return false;
    out = v->integer;
    return true;
}

// Only the number kind and the value of no kind are accepted, so an integer is refused here and
// the property keeps its old value. The fixed-point readers are built on this one and share the
// rule.
bool Number(const DefKey &key, int k, double &out) {
    const DefValue *v = At(key, k);
    if (!v) return false;
    if (v->type == engine::DEF_NONE) {
        out = 0.0;
        return true;
    }
    if (v->type != engine::DEF_NUMBER) return false;
    out = v->number;
    return true;
}

bool Fixed64(const DefKey &key, int k, int64_t &out) {
    double d;
    if (!Number(key, k, d)) return false;
    out = ToFixed64(d);
    return true;
}

bool Fixed(const DefKey &key, int k, render3d::Fixed &out) {
    int64_t v;
    if (!Fixed64(key, k, v)) return false;
    // Going through uint32_t makes the wrap well defined. A value of 40000.0 becomes 2621440000
    // and is stored as -1673527296, so values meant to keep their sign must stay below 32768.
    out = static_cast<render3d::Fixed>(static_cast<uint32_t>(v));  // kept in 32 bits, as stored
    return true;
}

// The view refers to the text inside the key, so anything kept longer than the key has to be
// copied, as the setter does with std::string.
bool String(const DefKey &key, int k, std::string_view &out) {
    const DefValue *v = At(key, k);
    if (!v || v->type != engine::DEF_STRING) return false;
    out = v->text;
    return true;
}

// Reads three values in a row starting at k into a temporary, so a short or mistyped list leaves
// out unchanged instead of half written.
bool Vector(const DefKey &key, int k, Vec3 &out) {
    Vec3 v;
    if (!Fixed(key, k, v.x) || !Fixed(key, k + 1, v.y) || !Fixed(key, k + 2, v.z)) return false;
    out = v;
    return true;
}

// Only exactly 1 counts as set: 2 or -1 gives 0. A missing value still leaves out alone.
bool Flag(const DefKey &key, int k, int32_t &out) {
    int32_t v;
    if (!Int(key, k, v)) return false;
    out = v == 1 ? 1 : 0;
    return true;
}

}  // namespace propvalue

// --- the base setter ---------------------------------------------------------------------

namespace {

// v + a tenth per difficulty level, counted in whole hundreds.
int32_t Scaled(int32_t v, int d) { return v + (v / 100) * d * 10; }

// Text shorter than max is copied whole. The limit counts bytes, not letters.
std::string Cut(std::string_view text, size_t max) { return std::string(text.substr(0, max)); }

// An element of the 2.30 orientation from a number: (value x 65536) << 14, held inside the
// 32-bit range (a value of 2.0 or more would overflow it).
int32_t MatrixElement(double value) {
    // 1.0 becomes 65536 and then 2^30. At 2.0 the product would be 2^31, one more than an int32_t
    // holds, so the limits are returned before the multiplication. Anything finer than 1/65536 is
    // lost.
    const double scaled = value * 65536.0;
    if (!(scaled == scaled)) return 0;
    if (scaled >= 131072.0) return std::numeric_limits<int32_t>::max();
    if (scaled <= -131072.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(static_cast<int64_t>(scaled) * (1 << 14));
}

}  // namespace

// The base setter for one property. Cases that need several values read them all before they
// change anything. A subclass with ids of its own has to handle those itself, because they fall
// through to the default here without an effect.
void KXObject::SetPropertyValue(const DefKey &value, PropertyId id, KXScene *scene) {
    namespace pv = propvalue;
    // The difficulty is used only while the value is being set. Fields that were already scaled do
    // not follow a later change of difficulty.
    const int d = DifficultyOf(scene);
    int32_t i = 0;
    Fixed f = 0;
    std::string_view s;
    Vec3 v;
    // Whole hundreds are counted first, so 250 at level 2 gives 250 + 2 x 2 x 10 = 290 and not
    // 300, and a value below 100 does not grow. Objects without difficultyScaled get the plain
    // number.
    auto scaled = [&](int32_t x) { return difficultyScaled ? Scaled(x, d) : x; };

    switch (id) {
    case PropertyId::Model: {
        std::string_view n0, n1, n2;
        Fixed d0, d1, d2;
        int32_t mode, lod;
        // Eight values are needed: three pairs of name and distance, then the mode and the lod.
        // The chain stops at the first one that cannot be read and the model is then left as it
        // is.
        if (pv::String(value, 0, n0) && pv::Fixed(value, 1, d0) && pv::String(value, 2, n1) &&
            pv::Fixed(value, 3, d1) && pv::String(value, 4, n2) && pv::Fixed(value, 5, d2) &&
            pv::Int(value, 6, mode) && pv::Int(value, 7, lod))
            SetModelLods(n0, d0, n1, d1, n2, d2, mode == 1 ? 1 : 0, lod, scene);
        break;
    }
    case PropertyId::MaxShield:
        // Setting the maximum also fills the current value, so the order matters: a Shield given
        // before MaxShield is overwritten, one given after it stands. MaxSpeed, MaxHull and
        // MaxSystem work the same way.
        if (pv::Int(value, 0, i)) MaxShield = Shield = scaled(i);
        break;
    case PropertyId::MaxSpeed:
        if (pv::Fixed(value, 0, f)) MaxSpeed = Speed = f;
        break;
    case PropertyId::Speed:
        if (pv::Fixed(value, 0, f)) Speed = f;
        break;
    case PropertyId::IsCollide:
        pv::Flag(value, 0, IsCollide);
        break;
    case PropertyId::ExplosionTime:
        pv::Int(value, 0, ExplosionTime);
        break;
    case PropertyId::ExplosionAnim:
        if (pv::String(value, 0, s)) ExplosionAnim = LoadSprite(s);
        break;
    case PropertyId::HitAnim:
        if (pv::String(value, 0, s)) HitAnim = LoadSprite(s);
        break;
    case PropertyId::Accel:
        pv::Fixed(value, 0, Accel);
        break;
    case PropertyId::MaxDx:
        if (pv::Int(value, 0, i)) {
            // Each difficulty level adds 1. The sine is stored beside the angle, so code that
            // changes MaxDx must renew sinMaxDx as well. The mask brings any angle into the
            // table's 4096 entries, -1 becoming 4095, and the shift takes the sine from 2.30 to
            // 16.16.
            MaxDx = difficultyScaled ? i + d : i;
            sinMaxDx = render3d::SinTable[static_cast<size_t>(MaxDx & 4095)] >> 14;
        }
        break;
    case PropertyId::MaxDz:
        if (pv::Int(value, 0, i)) {
            // Follows the same rule as MaxDx, with its own stored sine to keep in step.
            MaxDz = difficultyScaled ? i + d : i;
            sinMaxDz = render3d::SinTable[static_cast<size_t>(MaxDz & 4095)] >> 14;
        }
        break;
    case PropertyId::ShieldCharge:
        // On the lowest difficulty the player gets half as much again, rounded down: 5 becomes 7.
        // Other objects and levels take the number as given.
        if (pv::Int(value, 0, i)) ShieldCharge = isPlayer && d == 0 ? i + i / 2 : i;
        break;
    case PropertyId::FireRate:
        pv::Int(value, 0, FireRate);
        break;
    case PropertyId::GunNum:
        pv::Int(value, 0, GunNum);
        break;
    case PropertyId::FireMode:
        pv::Int(value, 0, FireMode);
        break;
    case PropertyId::LTTL:
        pv::Int(value, 0, LTTL);
        break;
    case PropertyId::Rotation:
        if (pv::Vector(value, 0, v)) {
            Rotation = {v.x, v.y, v.z};
            // A rotation that is not zero switches the turning on. A zero vector stores the
            // rotation but leaves the flag as it was.
            if (v.x != 0 || v.y != 0 || v.z != 0) rotating = 1;
        }
        break;
    case PropertyId::Position: {
        int64_t x, y, z;
        // Positions are read in 64 bits because a 32-bit 16.16 number ends at 32768 units. The
        // three parts are assigned together or not at all.
        if (pv::Fixed64(value, 0, x) && pv::Fixed64(value, 1, y) && pv::Fixed64(value, 2, z)) position = {x, y, z};
        break;
    }
    case PropertyId::Valid:
        pv::Flag(value, 0, Valid);
        break;
    case PropertyId::LaserPower:
        // A flat 50 is added for each level, not a percentage: 100 at level 2 becomes 200.
        if (pv::Int(value, 0, i)) LaserPower = difficultyScaled ? i + 50 * d : i;
        break;
    case PropertyId::Matrix: {
        // The nine numbers are gathered first, and one that is missing leaves the method, so the
        // orientation is not left half replaced. The sixth value (c = 1, r = 2) goes to element 3
        // x 2 + 1 = 7.
        double m[9];
        for (int k = 0; k < 9; ++k)
            if (!pv::Number(value, k, m[k])) return;
        // Values come column by column; the matrix is stored row by row.
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r) orientation.m[3 * r + c] = MatrixElement(m[3 * c + r]);
        break;
    }
    case PropertyId::Shield:
        // Only the current shield changes. It is not compared with MaxShield, so a larger number
        // is kept.
        if (pv::Int(value, 0, i)) Shield = scaled(i);
        break;
    case PropertyId::Group:
        if (pv::String(value, 0, s)) Group = Cut(s, GROUP_NAME_MAX);
        break;
    case PropertyId::EnemyGroup:
        if (pv::String(value, 0, s)) EnemyGroup = Cut(s, GROUP_NAME_MAX);
        break;
    case PropertyId::RadarColor:
        if (pv::Int(value, 0, i)) {
            // The three fields are taken from a packed 5-6-5 number and moved to the top of 8 bits
            // each: 0xFFFF gives 0xF8, 0xFC and 0xF8. ConvertColor then builds the stored colour
            // from them.
            const int r = (i >> 8) & 0xF8, g = (i >> 3) & 0xFC, b = (i << 3) & 0xFF;
            RadarColor = engine::ConvertColor(engine::IMG_RGB565 | engine::COLORCORRECT, r, g, b) & 0xFFFF;
        }
        break;
    case PropertyId::Name:
        if (pv::String(value, 0, s)) SetName(s);
        break;
    case PropertyId::LaserColor:
        if (pv::Int(value, 0, i)) LaserColor = i * 512;
        break;
    case PropertyId::HitRadius:
        // Stored at twice the given number, so 1.5 is kept as 196608, which is 3.0.
        // ExplosionRadius is doubled as well.
        if (pv::Fixed(value, 0, f)) HitRadius = f * 2;
        break;
    case PropertyId::ExplosionRadius:
        if (pv::Fixed(value, 0, f)) ExplosionRadius = f * 2;
        break;
    case PropertyId::MaxFaceSize:
        pv::Fixed(value, 0, MaxFaceSize);
        break;
    case PropertyId::BurstNum:
        // A negative count becomes 0 and a large one stops at MAX_BURSTS.
        if (pv::Int(value, 0, i)) BurstNum = std::clamp(i, 0, MAX_BURSTS);
        break;
    case PropertyId::BurstPos1:
    case PropertyId::BurstPos2:
    case PropertyId::BurstPos3:
    case PropertyId::BurstPos4: {
        // The first three ids must follow each other in the enum, since the index is their
        // distance from BurstPos1: BurstPos3 gives 2. BurstPos4 is treated apart and gets index 3
        // directly.
        const size_t k = id == PropertyId::BurstPos4 ? 3 : static_cast<size_t>(id) - static_cast<size_t>(PropertyId::BurstPos1);
        pv::Vector(value, 0, BurstPos[k]);
        break;
    }
    case PropertyId::BurstAnim: {
        std::string_view a, b, c;
        if (pv::String(value, 0, a) && pv::String(value, 1, b) && pv::String(value, 2, c)) {
            // An exhaust effect drawing the old set keeps it until it takes this one.
            auto set = std::make_shared<SpriteSet3>();
            // The new set is loaded before it replaces the old one, so BurstAnim does not point to
            // a set that is still being filled.
            set->Load(a, b, c);
            BurstAnim = std::move(set);
        }
        break;
    }
    case PropertyId::BurstRadius:
        pv::Fixed(value, 0, BurstRadius);
        break;
    case PropertyId::LockTime:
        // For the player the time is divided by 3, 2 or 1 at levels 0, 1 and 2: 90 becomes 30, 45
        // or 90. The range test on d also keeps the divisor from reaching zero at level 3.
        if (pv::Int(value, 0, i)) LockTime = isPlayer && d >= 0 && d < 3 ? i / (3 - d) : i;
        break;
    case PropertyId::UnlockTime:
        pv::Int(value, 0, UnlockTime);
        break;
    case PropertyId::Hull:
        // Hull alone changes here; the maximum keeps its value.
        if (pv::Int(value, 0, i)) Hull = scaled(i);
        break;
    case PropertyId::System:
        pv::Int(value, 0, System);
        break;
    case PropertyId::MaxHull:
        if (pv::Int(value, 0, i)) MaxHull = Hull = scaled(i);
        break;
    case PropertyId::MaxSystem:
        // Unlike the shield and the hull, the system value is not raised with the difficulty.
        if (pv::Int(value, 0, i)) MaxSystem = System = i;
        break;
    case PropertyId::IsActive:
        // The integer is stored as it comes, so values other than 0 and 1 survive, unlike in the
        // cases that go through Flag.
        pv::Int(value, 0, IsActive);
        break;
    case PropertyId::HasSecondaryWeaponBay:
        pv::Flag(value, 0, HasSecondaryWeaponBay);
        break;
    case PropertyId::Description1:
        // The view into the key is copied, because the field outlives the key.
        if (pv::String(value, 0, s)) Description1 = std::string(s);
        break;
    case PropertyId::Description2:
        if (pv::String(value, 0, s)) Description2 = std::string(s);
        break;
    case PropertyId::Description3:
        if (pv::String(value, 0, s)) Description3 = std::string(s);
        break;
    case PropertyId::Description4:
        if (pv::String(value, 0, s)) Description4 = std::string(s);
        break;
    case PropertyId::MissileCapacity:
        pv::Int(value, 0, MissileCapacity);
        break;
    case PropertyId::IsLaserHit:
        pv::Flag(value, 0, IsLaserHit);
        break;
    case PropertyId::HUDIcon:
        pv::Int(value, 0, HUDIcon);
        break;
    case PropertyId::Cargo:
        if (pv::String(value, 0, s)) Cargo = Cut(s, CARGO_TEXT_MAX);
        break;
    case PropertyId::EvasionCloseDistance:
        pv::Fixed(value, 0, EvasionCloseDistance);
        break;
    case PropertyId::EvasionFarDistance:
        pv::Fixed(value, 0, EvasionFarDistance);
        break;
    case PropertyId::ScanRadius:
        pv::Fixed(value, 0, ScanRadius);
        break;
    case PropertyId::DescName:
        if (pv::String(value, 0, s)) DescName = std::string(s);
        break;
    case PropertyId::GoodGuy:
        pv::Flag(value, 0, GoodGuy);
        break;
    case PropertyId::IsLongExplosion:
        pv::Int(value, 0, IsLongExplosion);
        break;
    case PropertyId::ExplosionVolume:
        pv::Int(value, 0, explosionVolume);
        break;
    case PropertyId::PlayerCanShootMe:
        pv::Int(value, 0, PlayerCanShootMe);
        break;
    case PropertyId::TargetType:
        pv::Int(value, 0, TargetType);
        break;
    case PropertyId::CollisionDamage:
        pv::Int(value, 0, CollisionDamage);
        break;
    case PropertyId::CanUseWeapons:
        pv::Int(value, 0, CanUseWeapons);
        break;
    case PropertyId::RenderObject:
        pv::Int(value, 0, RenderObject);
        break;
    case PropertyId::NotCollide:
        pv::Int(value, 0, NotCollide);
        break;
    case PropertyId::Invulnerable:
        pv::Int(value, 0, Invulnerable);
        break;
    case PropertyId::NoLaserCollide:
        // The property is stored the other way round: 0 makes the object hittable and any other
        // integer turns that off. A value of no kind reads as 0 and so makes it hittable.
        if (pv::Int(value, 0, i)) laserHittable = i == 0 ? 1 : 0;
        break;
    case PropertyId::BlinkNum:
        if (pv::Int(value, 0, i)) BlinkNum = std::clamp(i, 0, MAX_BLINKS);
        break;
    case PropertyId::BlinkRadius:
        pv::Fixed(value, 0, BlinkRadius);
        break;
    case PropertyId::BlinkPos1:
    case PropertyId::BlinkPos2:
    case PropertyId::BlinkPos3:
    case PropertyId::BlinkPos4:
        // The index is the distance from BlinkPos1, so these four ids must stay consecutive in the
        // enum. The delay and pause cases depend on the same order.
        pv::Vector(value, 0, BlinkPos[static_cast<size_t>(id) - static_cast<size_t>(PropertyId::BlinkPos1)]);
        break;
    case PropertyId::BlinkDelay1:
    case PropertyId::BlinkDelay2:
    case PropertyId::BlinkDelay3:
    case PropertyId::BlinkDelay4:
        if (pv::Int(value, 0, i)) {
            const size_t k = static_cast<size_t>(id) - static_cast<size_t>(PropertyId::BlinkDelay1);
            BlinkDelay[k] = i;
            // The delay and the pause are both added to the counter, so their order does not
            // matter: from 0, a delay of 10 and a pause of 30 give 40 either way.
            blinkCounter[k] += i;
        }
        break;
    case PropertyId::BlinkPause1:
    case PropertyId::BlinkPause2:
    case PropertyId::BlinkPause3:
    case PropertyId::BlinkPause4:
        if (pv::Int(value, 0, i)) {
            const size_t k = static_cast<size_t>(id) - static_cast<size_t>(PropertyId::BlinkPause1);
            BlinkPause[k] = i;
            blinkCounter[k] += i;
        }
        break;
    case PropertyId::BlinkAnim: {
        std::string_view a, b, c;
        if (pv::String(value, 0, a) && pv::String(value, 1, b) && pv::String(value, 2, c)) {
            auto set = std::make_shared<SpriteSet3>();
            set->Load(a, b, c);
            BlinkAnim = std::move(set);
        }
        break;
    }
    case PropertyId::BlinkDelta:
        pv::Int(value, 0, BlinkDelta);
        break;
    default:
        // The ids the subclasses handle, the ids without an effect and unknown ids.
        break;
    }
}

// --- the base getter ---------------------------------------------------------------------

void KXObject::GetPropertyValue(DefKey &out, PropertyId id) {
    auto integer = [&](int32_t v) { out.AddValue(DefValue::Int(0, v)); };
    switch (id) {
    case PropertyId::MaxShield: integer(MaxShield); break;
    case PropertyId::MaxDx: integer(MaxDx); break;
    case PropertyId::MaxDz: integer(MaxDz); break;
    case PropertyId::ShieldCharge: integer(ShieldCharge); break;
    case PropertyId::LaserPower: integer(LaserPower); break;
    case PropertyId::Shield: integer(Shield); break;
    case PropertyId::Hull: integer(Hull); break;
    case PropertyId::System: integer(System); break;
    case PropertyId::MaxHull: integer(MaxHull); break;
    case PropertyId::MaxSystem: integer(MaxSystem); break;
    case PropertyId::LastAttackWeapon: integer(LastAttackWeapon); break;
    case PropertyId::PlayerKillMe: integer(PlayerKillMe); break;
    case PropertyId::Invulnerable: integer(Invulnerable); break;
    // Dividing by 65536.0 undoes the 16.16 form, so a stored 98304 is returned as 1.5. An integer
    // division would drop the fraction.
    case PropertyId::MaxSpeed: out.AddValue(DefValue::Number(0, MaxSpeed / 65536.0)); break;
    case PropertyId::Speed: out.AddValue(DefValue::Number(0, Speed / 65536.0)); break;
    case PropertyId::Group: out.AddValue(DefValue::String(0, Group)); break;
    case PropertyId::EnemyGroup: out.AddValue(DefValue::String(0, EnemyGroup)); break;
    case PropertyId::Name: out.AddValue(DefValue::String(0, Name)); break;
    default: break;
    }
}

// --- the script bridge -------------------------------------------------------------------

namespace {

// A string key is looked up by name, and a null string counts as an empty name and gives None.
// Other keys are taken as the id itself without a range check, which leaves unknown numbers to the
// default cases.
PropertyId KeyId(const script::ScriptValue *key) {
    if (!key) return PropertyId::None;
    if (key->type == script::TYPE_STRING) return GetPropertyId(key->s ? key->s : "");
    return static_cast<PropertyId>(key->i);
}

// Takes the string out of a value: freed, the shared empty string in its place.
void Consume(script::ScriptValue *v) {
    // Putting the empty string in place keeps the value usable after its text is freed, so nothing
    // later reads or frees the old pointer. Null and values that are not strings pass through
    // untouched.
    if (!v || v->type != script::TYPE_STRING) return;
    script::ScriptStrFree(v->s);
    v->s = script::ScriptEmptyString();
}

}  // namespace

// Only one value can be passed this way, so base properties that need several, such as Position,
// Matrix or Model, find the rest missing and stay as they are. A null value is passed on as a
// value of no kind and sets integers and numbers to 0.
int KXObject::SetProperty(script::ScriptStack &, script::ScriptValue *key, script::ScriptValue *value) {
    const PropertyId id = KeyId(key);
    DefKey built;
    DefValue v;
    v.index = 0;
    if (value) {
        switch (value->type) {
        case script::TYPE_INT: v = DefValue::Int(0, value->i); break;
        // A resource handle is passed on as a plain integer, so the setter cannot tell the two
        // apart.
        case script::TYPE_RESOURCE: v = DefValue::Int(0, static_cast<int32_t>(value->res)); break;
        case script::TYPE_FLOAT: v = DefValue::Number(0, value->f); break;
        case script::TYPE_STRING: v = DefValue::String(0, value->s ? value->s : ""); break;
        default: break;  // a value of no kind
        }
    }
    built.values.push_back(v);
    // The script call brings no scene with it, so the current one is supplied for the difficulty
    // and for loading models.
    SetPropertyValue(built, id, CurrentScriptScene());
    // The strings are released only after the setter has run, because the value it reads was built
    // from them.
    Consume(key);
    Consume(value);
    return 1;
}

int KXObject::GetProperty(script::ScriptStack &, script::ScriptValue *out, script::ScriptValue *key) {
    DefKey local;
    GetPropertyValue(local, KeyId(key));
    // Only the first value is looked at. A string is duplicated for the script because the local
    // key that holds the original ends with this call. An id without a readable value gives the
    // integer 0, which a script cannot tell from a real 0.
    const DefValue *v = local.GetValue(0);
    if (v && v->IsInt()) *out = script::ScriptValue::Int(v->integer);
    else if (v && v->type == engine::DEF_STRING) *out = script::ScriptValue::String(script::ScriptStrDup(v->text.c_str()));
    else if (v && v->type == engine::DEF_NUMBER) *out = script::ScriptValue::Float(v->number);
    else *out = script::ScriptValue::Int(0);
    return 1;
}

}  // namespace world
