// The natives of texts, the HUD, the backdrop, sound, maths and mission control.
#include <cmath>

#include "engine/core/random.h"
#include "engine/core/textutil.h"
#include "game/api/apinatives_local.h"
#include "game/host.h"
#include "game/mission.h"
#include "game/scene.h"
#include "platform/debugoutput.h"
#include "render3d/backdrop/y3dbackground.h"
#include "render3d/math/mathtables.h"

namespace world::api {

namespace {

// A script's file name, or empty (with a diagnostic) when it would leave the data set.
std::string DataName(const char *native, const std::string &name) {
    // The callers skip their work on an empty result, so a refused name costs the script one
    // diagnostic and nothing else.
    if (IsDataName(name)) return name;
    platform::DebugOutput("%s: \"%s\" is not a name inside the data set; skipped\n", native, name.c_str());
    return {};
}

}  // namespace

// --- texts and HUD -----------------------------------------------------------------------

void WriteLog(script::ScriptStack &stack, const script::ApiEntry &) {
    const std::string text = PopString(stack);
    if (KXScene *scene = Scene()) scene->QueueTickerText(text);
}

void WriteMsg(script::ScriptStack &stack, const script::ApiEntry &) {
    // Script order is kind, text, speech.
    const std::string speech = PopString(stack);
    const std::string text = PopString(stack);
    const int32_t kind = PopInt(stack);
    if (KXScene *scene = Scene()) scene->ShowRadioMessage(kind, text, speech);
}

void WriteText(script::ScriptStack &stack, const script::ApiEntry &) {
    // The declarators of one declaration are initialised left to right, so y is popped before x
    // and x before duration. Pops written as call arguments would have no fixed order.
    const int32_t y = PopInt(stack), x = PopInt(stack), duration = PopInt(stack);
    const std::string text = PopString(stack);
    if (BattleHost *battle = Battle()) battle->WriteText(text, x, y, duration);
}

void WriteText2(script::ScriptStack &stack, const script::ApiEntry &) {
    const int32_t y = PopInt(stack), x = PopInt(stack), duration = PopInt(stack);
    const std::string text = PopString(stack);
    if (BattleHost *battle = Battle()) battle->WriteText2(text, x, y, duration);
}

void SetPackageIcon(script::ScriptStack &stack, const script::ApiEntry &) {
    const std::string text = PopString(stack);
    const int32_t frame = PopInt(stack);
    if (BattleHost *battle = Battle()) battle->SetPackageIcon(frame, text);
}

void Log(script::ScriptStack &stack, const script::ApiEntry &) {
    const std::string text = PopString(stack);
    if (KXScene *scene = Scene()) scene->WriteSceneLog(text);
}

void PauseGame(script::ScriptStack &stack, const script::ApiEntry &) {
    const int32_t ticks = PopInt(stack);
    if (BattleHost *battle = Battle()) battle->PauseGame(ticks);
}

void GetResolution(script::ScriptStack &stack, const script::ApiEntry &) {
    BattleHost *battle = Battle();
    // A value is pushed even without a battle, since the script expects a result; 1 is the answer
    // then.
    PushInt(stack, battle ? battle->GetResolution() : 1);
}

void SetFadeLayer(script::ScriptStack &stack, const script::ApiEntry &) {
    // Script order is r, g, b, level, period; reordering these declarators would swap the
    // arguments.
    const int32_t period = PopInt(stack), level = PopInt(stack), b = PopInt(stack), g = PopInt(stack),
                  r = PopInt(stack);
    if (BattleHost *battle = Battle()) battle->SetFadeLayer(r, g, b, level, period);
}

// --- scene and sound ---------------------------------------------------------------------

void LoadBackground(script::ScriptStack &stack, const script::ApiEntry &) {
    const std::string section = PopString(stack);
    KXScene *scene = Scene();
    Mission *mission = CurrentMission();
    // The section name is already off the stack, so leaving early here does not unbalance it.
    if (!scene || !scene->backdrop) return;
    // The old sprites go even when there is no mission, in which case no new background is loaded.
    scene->backdrop->ClearSprites();
    if (mission) mission->LoadBackground(scene->backdrop, section);
}

void SetFogColor(script::ScriptStack &stack, const script::ApiEntry &) {
    // The second colour was pushed last, so its three parts are popped before those of the first.
    const int32_t b2 = PopInt(stack), g2 = PopInt(stack), r2 = PopInt(stack);
    const int32_t b1 = PopInt(stack), g1 = PopInt(stack), r1 = PopInt(stack);
    if (BattleHost *battle = Battle()) battle->SetFogColor(r1, g1, b1, r2, g2, b2);
}

void SetFogColor2(script::ScriptStack &stack, const script::ApiEntry &) {
    const int32_t state = PopInt(stack);
    if (BattleHost *battle = Battle()) battle->SetFogColor2(state);
}

void ChangeTunnelTexture(script::ScriptStack &stack, const script::ApiEntry &) {
    // The name is checked before the battle is looked up, so a bad one is reported even when no
    // battle is running.
    const std::string file = DataName("ChangeTunnelTexture", PopString(stack));
    if (BattleHost *battle = Battle(); battle && !file.empty()) battle->ChangeTunnelTexture(file);
}

void SetWarpColors(script::ScriptStack &, const script::ApiEntry &) {
    if (BattleHost *battle = Battle()) battle->SetWarpColors();
}

void EndWarpColors(script::ScriptStack &, const script::ApiEntry &) {
    if (BattleHost *battle = Battle()) battle->EndWarpColors();
}

void PlaySound(script::ScriptStack &stack, const script::ApiEntry &) {
    // The volume is the last argument and comes off first. As in PlayMusic, the checked name is
    // widened for the sound host.
    const int32_t volume = PopInt(stack);
    const std::string name = DataName("PlaySound", PopString(stack));
    if (SoundHost *sound = Sound(); sound && !name.empty()) sound->PlaySfx(engine::NarrowToWide(name), volume);
}

void PlayMusic(script::ScriptStack &stack, const script::ApiEntry &) {
    const int32_t factor = PopInt(stack);
    const std::string name = DataName("PlayMusic", PopString(stack));
    if (SoundHost *sound = Sound(); sound && !name.empty()) sound->PlayMusic(engine::NarrowToWide(name), factor);
}

void StopMusic(script::ScriptStack &, const script::ApiEntry &) {
    if (SoundHost *sound = Sound()) sound->StopMusic();
}

// Has no effect beyond taking its one argument off the stack, so scripts that call it stay
// balanced.
void SetMusic(script::ScriptStack &stack, const script::ApiEntry &) { Discard(stack, 1); }

// --- maths -------------------------------------------------------------------------------

void Seed(script::ScriptStack &stack, const script::ApiEntry &) {
    // The conversion wraps modulo 2^32, so negative seeds are valid: -1 becomes 0xFFFFFFFF.
    RandState() = static_cast<uint32_t>(PopInt(stack));
}

void Rand(script::ScriptStack &stack, const script::ApiEntry &) {
    uint32_t &state = RandState();
    // A linear congruential step that relies on unsigned wraparound; a signed state would
    // overflow. From state 0 the new state is 2531011, and its upper part, 2531011 >> 16, makes
    // the first result 38.
    state = state * 214013u + 2531011u;
    // The result comes from bits 16 to 30, as the low bits of such a generator repeat with short
    // periods. It lies in 0 to 32767.
    PushInt(stack, static_cast<int32_t>((state >> 16) & 0x7FFF));
}

void Rand2(script::ScriptStack &stack, const script::ApiEntry &) {
    const int32_t high = PopInt(stack);
    const int32_t low = PopInt(stack);
    // Both ends count: low 5 and high 10 give a span of 6, and a remainder of 5 gives 10. The sum
    // is done in 64 bits because high - low can exceed 32.
    const int64_t span = static_cast<int64_t>(high) - low + 1;
    // Reversed bounds give low. The test also keeps the modulo below from dividing by zero, as
    // with low 5 and high 4.
    if (span <= 0) {
        PushInt(stack, low);
        return;
    }
    // Draws from engine::Rand and not from RandState, so it neither uses nor advances the state
    // that Seed sets.
    PushInt(stack, static_cast<int32_t>(low + engine::Rand() % span));
}

void Sin(script::ScriptStack &stack, const script::ApiEntry &) {
    const int32_t angle = PopInt(stack);
    // The mask wraps the angle to 4096 steps a turn, negative ones too: -1 reads entry 4095. Table
    // values carry 30 fraction bits, so an entry of 1 << 30 comes out as 1.0.
    PushFloat(stack, static_cast<float>(std::ldexp(render3d::SinTable[angle & 4095], -30)));
}

void Cos(script::ScriptStack &stack, const script::ApiEntry &) {
    const int32_t angle = PopInt(stack);
    // The cosine is the sine a quarter turn on, and 1024 is a quarter of 4096: angle 0 reads entry
    // 1024.
    PushFloat(stack, static_cast<float>(std::ldexp(render3d::SinTable[(angle + 1024) & 4095], -30)));
}

// --- mission control ---------------------------------------------------------------------

void LevelCallBack(script::ScriptStack &stack, const script::ApiEntry &) {
    const int32_t value = PopInt(stack);
    if (BattleHost *battle = Battle()) battle->LevelCallBack(value);
}

}  // namespace world::api
