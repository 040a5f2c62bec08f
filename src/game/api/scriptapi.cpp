/*
 * Pairs each native function with its declared signature by name and hands out the result as one
 * table ended by a null name. The table is built on the first request and shared by later ones.
 * Parameter counts are taken from the signatures, so a change of arity there reaches the table
 * without an edit here, though the native's own pops must still agree with it. The random state
 * setter is separate and needs no table.
 */
#include "game/api/scriptapi.h"

#include <array>
#include <cstring>

#include "game/api/apinatives_local.h"
#include "game/api/apisignatures.h"
#include "platform/debugoutput.h"

namespace world {

namespace {

// Carries no parameter count, since MissionScriptApi fills that in from the signature with the
// same name.
struct NativeRow {
    const char *name;
    script::NativeFunction function;
};

// One row per native, in the order of the signature table (which also gives the arities).
constexpr NativeRow ROWS[] = {
    {"RegisterTimeEvent", api::RegisterTimeEvent},
    {"RegisterGroupMemberDestroyed", api::RegisterGroupMemberDestroyed},
    {"CreateObject", api::CreateObject},
    {"GetObject", api::GetObject},
    {"SetProperty", api::SetProperty},
    {"SetMatrix", api::SetMatrix},
    {"GetProperty", api::GetProperty},
    {"SetPosition", api::SetPosition},
    {"SetRotation", api::SetRotation},
    {"WriteLog", api::WriteLog},
    {"WriteMsg", api::WriteMsg},
    {"Rand", api::Rand},
    {"Seed", api::Seed},
    {"DeleteAllObject", api::DeleteAllObject},
    {"RegisterShipDestroyed", api::RegisterShipDestroyed},
    {"RegisterShipDisabled", api::RegisterShipDisabled},
    {"SetVector", api::SetVector},
    {"EnableHyperJump", api::EnableHyperJump},
    {"DoHyperJump", api::DoHyperJump},
    {"SetJumpFlag", api::SetJumpFlag},
    {"RegisterShipAttacked", api::RegisterShipAttacked},
    {"RegisterShipArrived", api::RegisterShipArrived},
    {"UnRegisterEvent", api::UnRegisterEvent},
    {"Cos", api::Cos},
    {"Sin", api::Sin},
    {"LoadBackground", api::LoadBackground},
    {"RegisterObjPickedUp", api::RegisterObjPickedUp},
    {"GetAdvProperty", api::GetAdvProperty},
    {"GetDistance", api::GetDistance},
    {"RegisterPositionReached", api::RegisterPositionReached},
    {"GetDifficulty", api::GetDifficulty},
    {"ResetStatus", api::ResetStatus},
    {"RegisterPlayerUnHide", api::RegisterPlayerUnHide},
    {"SetMusic", api::SetMusic},
    {"SetWeaponBay", api::SetWeaponBay},
    {"GetTargetDistance", api::GetTargetDistance},
    {"PlaySound", api::PlaySound},
    {"ResetWeapons", api::ResetWeapons},
    {"Rand2", api::Rand2},
    {"SetFogColor", api::SetFogColor},
    {"AddScore", api::AddScore},
    {"DestroyAllGroupMember", api::DestroyAllGroupMember},
    {"AddLife", api::AddLife},
    {"SetPackageIcon", api::SetPackageIcon},
    {"WriteText", api::WriteText},
    {"WriteText2", api::WriteText2},
    {"DuplicateShipAmmo", api::DuplicateShipAmmo},
    {"SetFogColor2", api::SetFogColor2},
    {"IsPlayerNeedAmmo", api::IsPlayerNeedAmmo},
    {"GetPlayerName", api::GetPlayerName},
    {"AddWeapon", api::AddWeapon},
    {"Log", api::Log},
    {"PauseGame", api::PauseGame},
    {"PressJump", api::PressJump},
    {"SetFadeLayer", api::SetFadeLayer},
    {"GetResolution", api::GetResolution},
    {"StopMusic", api::StopMusic},
    {"PlayMusic", api::PlayMusic},
    {"ChangeTunnelTexture", api::ChangeTunnelTexture},
    {"SetWarpColors", api::SetWarpColors},
    {"EndWarpColors", api::EndWarpColors},
    {"RegisterGroupMemberPickedUp", api::RegisterGroupMemberPickedUp},
    {"GetObjectByGroup", api::GetObjectByGroup},
    {"LevelCallBack", api::LevelCallBack},
};
// Catches a missing or surplus row, but not a misspelt name; that compiles and is noticed only
// when the table is built.
static_assert(std::size(ROWS) == world::API_FUNCTION_COUNT);

}  // namespace

const script::ApiEntry *MissionScriptApi() {
    // The extra element is for the end marker: 64 natives need 65 entries. Being a function
    // static, the array is initialised once, even with concurrent first calls, and outlives every
    // returned pointer.
    static const std::array<script::ApiEntry, world::API_FUNCTION_COUNT + 1> table = [] {
        std::array<script::ApiEntry, world::API_FUNCTION_COUNT + 1> t{};
        int n = 0;
        for (const NativeRow &row : ROWS) {
            // The match is by name, not by position, so a row out of order still gets its own
            // arity; SetMatrix gets 7 wherever it stands.
            const world::ApiSignature *sig = world::FindApiSignature(row.name);
            if (!sig) {
                // A row the signature table lacks cannot be declared by any script.
                platform::DebugOutput("Script API: no signature for %s\n", row.name);
                // Skipping leaves n unchanged, so the next row takes the free slot. A gap would
                // have a null name and look like the end of the table, hiding the natives after
                // it.
                continue;
            }
            t[static_cast<size_t>(n++)] = {row.name, row.function, sig->paramCount};
        }
        // With all rows matched n is 64, the last valid index; with one skipped the marker goes to
        // 63, directly after the last native.
        t[static_cast<size_t>(n)] = {nullptr, nullptr, 0};
        return t;
    }();
    return table.data();
}

// Assigns through the reference that RandState returns, so the shared state itself is replaced.
// Called in the middle of a mission, it would change the numbers still to be drawn.
void SetScriptRandState(uint32_t state) { api::RandState() = state; }

}  // namespace world
