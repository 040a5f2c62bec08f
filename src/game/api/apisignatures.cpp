/*
 * Holds the constant table of native signatures and finds its rows by position or by name. Sig
 * builds each row during compilation, so the table needs no start-up step and pointers into it
 * stay valid for the whole run. A name lookup first turns the name into an index and then the
 * index into a pointer, with -1 carrying a failed search through to a null result.
 */
#include "game/api/apisignatures.h"

#include <initializer_list>
#include <iterator>

#include "script/scriptvalue.h"

namespace world {

namespace {

using namespace script;

// Slots beyond the given parameters stay 0, so paramCount has to be used to tell how many are
// meaningful. SetMatrix, with one resource and six floats, fills all seven.
constexpr ApiSignature Sig(const char *name, uint8_t returnType, std::initializer_list<uint8_t> params) {
    ApiSignature s{name, returnType, static_cast<uint8_t>(params.size()), {}};
    int k = 0;
    for (uint8_t p : params) s.params[k++] = p;  // more than MAX_PARAMS does not compile
    return s;
}

constexpr uint8_t I = TYPE_INT, F = TYPE_FLOAT, S = TYPE_STRING, V = TYPE_VOID, A = TYPE_ANY, R = TYPE_RESOURCE;

// A row's place is its index, so inserting or moving one shifts what ApiSignatureAt returns for
// the rows after it. Parameter order must match the native's pops read backwards.
constexpr ApiSignature TABLE[] = {
    Sig("RegisterTimeEvent", V, {I, S}),
    Sig("RegisterGroupMemberDestroyed", V, {S, S}),
    Sig("CreateObject", R, {S, S}),
    Sig("GetObject", R, {S}),
    Sig("SetProperty", V, {R, S, A}),
    Sig("SetMatrix", V, {R, F, F, F, F, F, F}),
    Sig("GetProperty", A, {R, S}),
    Sig("SetPosition", V, {R, F, F, F}),
    Sig("SetRotation", V, {R, F, F, F}),
    Sig("WriteLog", V, {S}),
    Sig("WriteMsg", V, {I, S, S}),
    Sig("Rand", I, {}),
    Sig("Seed", V, {I}),
    Sig("DeleteAllObject", V, {}),
    Sig("RegisterShipDestroyed", V, {S, S}),
    Sig("RegisterShipDisabled", V, {S, S}),
    Sig("SetVector", V, {R, S, F, F, F}),
    Sig("EnableHyperJump", V, {I}),
    Sig("DoHyperJump", V, {S}),
    Sig("SetJumpFlag", V, {I}),
    Sig("RegisterShipAttacked", V, {R, S}),
    Sig("RegisterShipArrived", V, {S, S}),
    Sig("UnRegisterEvent", V, {S}),
    Sig("Cos", F, {I}),
    Sig("Sin", F, {I}),
    Sig("LoadBackground", V, {S}),
    Sig("RegisterObjPickedUp", V, {S, S}),
    Sig("GetAdvProperty", A, {R, S, I}),
    Sig("GetDistance", I, {R, R}),
    Sig("RegisterPositionReached", V, {F, F, F, F, S}),
    Sig("GetDifficulty", I, {}),
    Sig("ResetStatus", V, {R}),
    Sig("RegisterPlayerUnHide", V, {S}),
    Sig("SetMusic", V, {S}),
    Sig("SetWeaponBay", V, {I, I}),
    Sig("GetTargetDistance", I, {}),
    Sig("PlaySound", V, {S, I}),
    Sig("ResetWeapons", V, {R}),
    Sig("Rand2", I, {I, I}),
    Sig("SetFogColor", V, {I, I, I, I, I, I}),
    Sig("AddScore", V, {I}),
    Sig("DestroyAllGroupMember", V, {S, I}),
    Sig("AddLife", V, {I}),
    Sig("SetPackageIcon", V, {I, S}),
    Sig("WriteText", V, {S, I, I, I}),
    Sig("WriteText2", V, {S, I, I, I}),
    Sig("DuplicateShipAmmo", V, {R}),
    Sig("SetFogColor2", V, {I}),
    Sig("IsPlayerNeedAmmo", I, {R}),
    Sig("GetPlayerName", S, {}),
    Sig("AddWeapon", V, {I, S, I}),
    Sig("Log", V, {S}),
    Sig("PauseGame", V, {I}),
    Sig("PressJump", V, {I}),
    Sig("SetFadeLayer", V, {I, I, I, I, I}),
    Sig("GetResolution", I, {}),
    Sig("StopMusic", V, {}),
    Sig("PlayMusic", V, {S, I}),
    Sig("ChangeTunnelTexture", V, {S}),
    Sig("SetWarpColors", V, {}),
    Sig("EndWarpColors", V, {}),
    Sig("RegisterGroupMemberPickedUp", V, {S, S}),
    Sig("GetObjectByGroup", R, {S}),
    Sig("LevelCallBack", V, {I}),
};
// Checks the number of rows only; swapped rows or a repeated name would still compile.
static_assert(std::size(TABLE) == API_FUNCTION_COUNT);

}  // namespace

std::span<const ApiSignature> ApiSignatures() { return TABLE; }

const ApiSignature *ApiSignatureAt(int index) {
    // The lower bound matters as much as the upper: it turns the -1 of a failed name search into
    // null.
    return index >= 0 && index < API_FUNCTION_COUNT ? &TABLE[index] : nullptr;
}

int ApiSignatureIndex(std::string_view name) {
    // A linear search over whole names: "Rand" stops at index 11 and does not match "Rand2" at 38.
    for (int k = 0; k < API_FUNCTION_COUNT; ++k)
        if (name == TABLE[k].name) return k;
    return -1;
}

const ApiSignature *FindApiSignature(std::string_view name) { return ApiSignatureAt(ApiSignatureIndex(name)); }

}  // namespace world
