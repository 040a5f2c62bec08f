// The natives of the player ship, its weapons, the hyperjump and the pilot.
#include "game/api/apinatives_local.h"
#include "game/host.h"
#include "game/mission.h"
#include "game/scene.h"
#include "game/weapons.h"

namespace world::api {

namespace {

// The missile bays 1 to 3 of a ship that has bays (null records are empty bays).
template <class F>
void ForMissileBays(PlayerShip &ship, F &&f) {
    // Index 0 is left out, so the natives built on this helper neither read nor change bays[0].
    // The bays must have room for index 3 even when the records there are null.
    for (int k = 1; k <= 3; ++k)
        if (WeaponRecord *record = ship.bays[static_cast<size_t>(k)].get()) f(*record);
}

}  // namespace

void EnableHyperJump(script::ScriptStack &stack, const script::ApiEntry &) {
    const int32_t on = PopInt(stack);
    // Only exactly 1 switches the jump on; 2 or -1 is passed on as 0.
    if (KXScene *scene = Scene()) scene->EnableHyperJump(on == 1 ? 1 : 0);
}

void DoHyperJump(script::ScriptStack &stack, const script::ApiEntry &) {
    // The argument is popped before the scene is looked up, so it leaves the stack even when there
    // is no scene to act on.
    const std::string function = PopString(stack);
    if (KXScene *scene = Scene()) scene->DoHyperJump(function);
}

void SetJumpFlag(script::ScriptStack &stack, const script::ApiEntry &) {
    const int32_t value = PopInt(stack);
    KXScene *scene = Scene();
    // The value is stored as given, not reduced to 0 or 1 as in EnableHyperJump.
    if (PlayerShip *ship = scene ? AsPlayerShip(scene->player.Get()) : nullptr) ship->jumpFlag = value;
}

void PressJump(script::ScriptStack &stack, const script::ApiEntry &) {
    const int32_t ticks = PopInt(stack);
    if (BattleHost *battle = Battle()) battle->PressJump(ticks);
}

void SetWeaponBay(script::ScriptStack &stack, const script::ApiEntry &) {
    // Arguments come off in reverse script order: for SetWeaponBay(2, 1) the first pop gives value
    // 1 and the second gives bay 2. Swapping these two lines would swap the meaning without any
    // type error.
    const int32_t value = PopInt(stack);
    const int32_t bay = PopInt(stack);
    if (KXScene *scene = Scene()) scene->SetWeaponBay(bay, value);
}

void GetTargetDistance(script::ScriptStack &stack, const script::ApiEntry &) {
    KXScene *scene = Scene();
    // The signature promises an int, so a result is pushed on every path; -1 stands for having no
    // scene.
    PushInt(stack, scene ? static_cast<int32_t>(scene->GetTargetDistance()) : -1);
}

void ResetWeapons(script::ScriptStack &stack, const script::ApiEntry &) {
    PlayerShip *ship = AsPlayerShip(PopObject(stack));
    if (!ship) return;
    ForMissileBays(*ship, [](WeaponRecord &r) {
        // Smart bombs keep their current count; other records are filled up to their own maximum.
        if (r.name != SMART_BOMB_TEMPLATE) r.ammunition = r.maxAmmunition;
    });
    ship->weaponDisplayRefresh = 1;
}

void DuplicateShipAmmo(script::ScriptStack &stack, const script::ApiEntry &) {
    PlayerShip *ship = AsPlayerShip(PopObject(stack));
    if (!ship) return;
    ForMissileBays(*ship, [](WeaponRecord &r) {
        if (r.kind != WEAPON_MISSILE || r.launchTemplate == SMART_BOMB_TEMPLATE) return;
        // Growth stops at 12. A bay with 3 of 11 becomes 12 of 12, while one with 3 of 12 is left
        // as it is, because the refill happens only together with a raise.
        if (r.maxAmmunition < 12) {
            ++r.maxAmmunition;
            r.ammunition = r.maxAmmunition;
        }
    });
    ship->weaponDisplayRefresh = 1;
}

void IsPlayerNeedAmmo(script::ScriptStack &stack, const script::ApiEntry &) {
    PlayerShip *ship = AsPlayerShip(PopObject(stack));
    if (!ship) {
        PushInt(stack, 0);
        return;
    }
    // Starts true, so a ship whose three bays hold no records also reports 1. One bay with a
    // single round left is enough for 0, smart bombs included.
    bool empty = true;
    ForMissileBays(*ship, [&](WeaponRecord &r) {
        if (r.ammunition > 0) empty = false;
    });
    PushInt(stack, empty ? 1 : 0);
}

void AddWeapon(script::ScriptStack &stack, const script::ApiEntry &) {
    // Declared as bay, name, amount, so the amount is on top and the bay comes off last.
    const int32_t amount = PopInt(stack);
    const std::string name = PopString(stack);
    const int32_t bay = PopInt(stack);
    if (KXScene *scene = Scene()) scene->AddWeapon(bay, name, amount);
}

void AddScore(script::ScriptStack &stack, const script::ApiEntry &) {
    const int32_t points = PopInt(stack);
    if (KXScene *scene = Scene()) scene->AddScore(points);
}

void AddLife(script::ScriptStack &stack, const script::ApiEntry &) {
    const int32_t n = PopInt(stack);
    if (KXScene *scene = Scene()) scene->AddLife(n);
}

void GetPlayerName(script::ScriptStack &stack, const script::ApiEntry &) {
    KXScene *scene = Scene();
    PushString(stack, scene && scene->pilot ? scene->pilot->PilotName() : std::string());
}

void GetDifficulty(script::ScriptStack &stack, const script::ApiEntry &) {
    Mission *mission = CurrentMission();
    PushInt(stack, mission ? mission->Difficulty() : 0);
}

}  // namespace world::api
