#pragma once
// Shared by the files of the mission-script natives: the argument poppers (the last argument
// is popped first; strings are released), the world the natives work on, and the natives
// themselves, one declaration per table row.

#include <string>
#include <string_view>

#include "script/apientry.h"
#include "script/scriptstack.h"
#include "script/scriptvalue.h"

namespace world {

class KXObject;
class KXScene;
class Mission;
class BattleHost;
class SoundHost;

namespace api {

// The current machine's scene and mission, or null.
KXScene *Scene();
Mission *CurrentMission();
// The scene's hosts, or null.
BattleHost *Battle();
SoundHost *Sound();

int32_t PopInt(script::ScriptStack &stack);
double PopFloat(script::ScriptStack &stack);
// The float as the natives that round use it: to single precision first.
double PopSingle(script::ScriptStack &stack);
std::string PopString(script::ScriptStack &stack);
// The live object of a resource argument, or null.
KXObject *PopObject(script::ScriptStack &stack);
// Drops n arguments whatever they are.
void Discard(script::ScriptStack &stack, int n);

void PushInt(script::ScriptStack &stack, int32_t v);
void PushFloat(script::ScriptStack &stack, double v);
void PushString(script::ScriptStack &stack, std::string_view text);
void PushObject(script::ScriptStack &stack, const KXObject *object);

// The generator of Rand and Seed.
uint32_t &RandState();

#define MORVANE_NATIVE(name) void name(script::ScriptStack &stack, const script::ApiEntry &entry)
// Events
MORVANE_NATIVE(RegisterTimeEvent);
MORVANE_NATIVE(RegisterGroupMemberDestroyed);
MORVANE_NATIVE(RegisterShipDestroyed);
MORVANE_NATIVE(RegisterShipDisabled);
MORVANE_NATIVE(RegisterShipArrived);
MORVANE_NATIVE(RegisterObjPickedUp);
MORVANE_NATIVE(RegisterShipAttacked);
MORVANE_NATIVE(RegisterPositionReached);
MORVANE_NATIVE(RegisterPlayerUnHide);
MORVANE_NATIVE(RegisterGroupMemberPickedUp);
MORVANE_NATIVE(UnRegisterEvent);
// Objects
MORVANE_NATIVE(CreateObject);
MORVANE_NATIVE(GetObject);
MORVANE_NATIVE(GetObjectByGroup);
MORVANE_NATIVE(SetProperty);
MORVANE_NATIVE(GetProperty);
MORVANE_NATIVE(GetAdvProperty);
MORVANE_NATIVE(SetPosition);
MORVANE_NATIVE(SetRotation);
MORVANE_NATIVE(SetVector);
MORVANE_NATIVE(SetMatrix);
MORVANE_NATIVE(GetDistance);
MORVANE_NATIVE(ResetStatus);
MORVANE_NATIVE(DeleteAllObject);
MORVANE_NATIVE(DestroyAllGroupMember);
// Player and weapons
MORVANE_NATIVE(EnableHyperJump);
MORVANE_NATIVE(DoHyperJump);
MORVANE_NATIVE(SetJumpFlag);
MORVANE_NATIVE(PressJump);
MORVANE_NATIVE(SetWeaponBay);
MORVANE_NATIVE(GetTargetDistance);
MORVANE_NATIVE(ResetWeapons);
MORVANE_NATIVE(DuplicateShipAmmo);
MORVANE_NATIVE(IsPlayerNeedAmmo);
MORVANE_NATIVE(AddWeapon);
MORVANE_NATIVE(AddScore);
MORVANE_NATIVE(AddLife);
MORVANE_NATIVE(GetPlayerName);
MORVANE_NATIVE(GetDifficulty);
// Texts and HUD
MORVANE_NATIVE(WriteLog);
MORVANE_NATIVE(WriteMsg);
MORVANE_NATIVE(WriteText);
MORVANE_NATIVE(WriteText2);
MORVANE_NATIVE(SetPackageIcon);
MORVANE_NATIVE(Log);
MORVANE_NATIVE(PauseGame);
MORVANE_NATIVE(GetResolution);
MORVANE_NATIVE(SetFadeLayer);
// Scene and sound
MORVANE_NATIVE(LoadBackground);
MORVANE_NATIVE(SetFogColor);
MORVANE_NATIVE(SetFogColor2);
MORVANE_NATIVE(ChangeTunnelTexture);
MORVANE_NATIVE(SetWarpColors);
MORVANE_NATIVE(EndWarpColors);
MORVANE_NATIVE(PlaySound);
MORVANE_NATIVE(PlayMusic);
MORVANE_NATIVE(StopMusic);
MORVANE_NATIVE(SetMusic);
// Maths
MORVANE_NATIVE(Seed);
MORVANE_NATIVE(Rand);
MORVANE_NATIVE(Rand2);
MORVANE_NATIVE(Sin);
MORVANE_NATIVE(Cos);
// Mission control
MORVANE_NATIVE(LevelCallBack);
#undef MORVANE_NATIVE

}  // namespace api
}  // namespace world
