/*
 * Provides a fixed table of native function signatures and a lookup by name that works on any
 * table of that form. The game's table is built on the first call and shared by later ones, so a
 * caller can fetch it repeatedly at no cost and keep pointers into it.
 */
#include "lib/scriptapisignatures.h"

#include "script/scriptvalue.h"

namespace tools {

using namespace script;

const std::vector<NativeSignature> &GameNativeSignatures() {
    // Each row reads as name, return type, parameter types: R, {S, S} takes two strings and
    // returns a resource.
    constexpr uint8_t I = TYPE_INT, F = TYPE_FLOAT, S = TYPE_STRING, V = TYPE_VOID, A = TYPE_ANY, R = TYPE_RESOURCE;
    // A local static is initialised once, even if several threads make the first call together,
    // and the vector is const from then on. Returning it by reference therefore leaves nothing for
    // the caller to free or copy.
    static const std::vector<NativeSignature> table = {
        {"RegisterTimeEvent", V, {I, S}},
        {"RegisterGroupMemberDestroyed", V, {S, S}},
        {"CreateObject", R, {S, S}},
        {"GetObject", R, {S}},
        {"SetProperty", V, {R, S, A}},
        {"SetMatrix", V, {R, F, F, F, F, F, F}},
        {"GetProperty", A, {R, S}},
        {"SetPosition", V, {R, F, F, F}},
        {"SetRotation", V, {R, F, F, F}},
        {"WriteLog", V, {S}},
        {"WriteMsg", V, {I, S, S}},
        {"Rand", I, {}},
        {"Seed", V, {I}},
        {"DeleteAllObject", V, {}},
        {"RegisterShipDestroyed", V, {S, S}},
        {"RegisterShipDisabled", V, {S, S}},
        {"SetVector", V, {R, S, F, F, F}},
        {"EnableHyperJump", V, {I}},
        {"DoHyperJump", V, {S}},
        {"SetJumpFlag", V, {I}},
        {"RegisterShipAttacked", V, {R, S}},
        {"RegisterShipArrived", V, {S, S}},
        {"UnRegisterEvent", V, {S}},
        {"Cos", F, {I}},
        {"Sin", F, {I}},
        {"LoadBackground", V, {S}},
        {"RegisterObjPickedUp", V, {S, S}},
        {"GetAdvProperty", A, {R, S, I}},
        {"GetDistance", I, {R, R}},
        {"RegisterPositionReached", V, {F, F, F, F, S}},
        {"GetDifficulty", I, {}},
        {"ResetStatus", V, {R}},
        {"RegisterPlayerUnHide", V, {S}},
        {"SetMusic", V, {S}},
        {"SetWeaponBay", V, {I, I}},
        {"GetTargetDistance", I, {}},
        {"PlaySound", V, {S, I}},
        {"ResetWeapons", V, {R}},
        {"Rand2", I, {I, I}},
        {"SetFogColor", V, {I, I, I, I, I, I}},
        {"AddScore", V, {I}},
        {"DestroyAllGroupMember", V, {S, I}},
        {"AddLife", V, {I}},
        {"SetPackageIcon", V, {I, S}},
        {"WriteText", V, {S, I, I, I}},
        {"WriteText2", V, {S, I, I, I}},
        {"DuplicateShipAmmo", V, {R}},
        {"SetFogColor2", V, {I}},
        {"IsPlayerNeedAmmo", I, {R}},
        {"GetPlayerName", S, {}},
        {"AddWeapon", V, {I, S, I}},
        {"Log", V, {S}},
        {"PauseGame", V, {I}},
        {"PressJump", V, {I}},
        {"SetFadeLayer", V, {I, I, I, I, I}},
        {"GetResolution", I, {}},
        {"StopMusic", V, {}},
        {"PlayMusic", V, {S, I}},
        {"ChangeTunnelTexture", V, {S}},
        {"SetWarpColors", V, {}},
        {"EndWarpColors", V, {}},
        {"RegisterGroupMemberPickedUp", V, {S, S}},
        {"GetObjectByGroup", R, {S}},
        {"LevelCallBack", V, {I}},
    };
    return table;
}

// Walks the table from the front and compares whole names, case included, so "SetFogColor" does
// not match "SetFogColor2" and the first of two equal names would win. The result points into
// table: it must not outlive that vector or be used after the vector is changed, and it has to be
// tested for null before use.
const NativeSignature *FindNativeSignature(const std::vector<NativeSignature> &table, const std::string &name) {
    for (const NativeSignature &s : table)
        if (s.name == name) return &s;
    return nullptr;
}

}  // namespace tools
