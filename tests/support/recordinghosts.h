/*
 * Lets a test run world code against a scene and then check what that code asked of its
 * surroundings. Commands to the battle, pilot and sound hosts go through Join into the log each
 * host inherits from CallLog, while plain queries return a field and leave no line. Shots are kept
 * as whole requests instead of text. Each host has its own log, so the order of calls is known
 * within one host but not between two.
 */
#pragma once
// Recording stand-ins for the world's upward interfaces (game/host.h) and for the laser-shot
// factory: each call is logged as one line of text ("CountLaserHit", "PlaySfxEx
// sounds/ingame/hit2.wav 128 -1", ...), and the answers the world asks for are fields the
// test sets.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/textutil.h"
#include "game/host.h"
#include "game/scene.h"

namespace testsupport {

// Lines stay in call order until Clear, which empties the log but leaves the host's answer fields
// as they are.
class CallLog {
public:
    std::vector<std::string> calls;

    void Log(std::string line) { calls.push_back(std::move(line)); }
    // How many calls begin with prefix.
    int Count(std::string_view prefix) const {
        int n = 0;
        // A line shorter than the prefix compares unequal, so it is not counted. Longer names
        // match too: "WriteText" also counts WriteText2 lines, and "WriteText " with a trailing
        // space leaves them out.
        for (const std::string &c : calls)
            if (c.compare(0, prefix.size(), prefix) == 0) ++n;
        return n;
    }
    void Clear() { calls.clear(); }
};

// Puts a space before each value, so "AddLives" with {-1} gives "AddLives -1"; an empty list gives
// the name alone.
inline std::string Join(std::string_view name, std::initializer_list<long long> values) {
    std::string s(name);
    for (long long v : values) s += " " + std::to_string(v);
    return s;
}

class RecordingBattleHost : public world::BattleHost, public CallLog {
public:
    int difficulty = 0;
    int detailLevel = 0;
    int sceneLayerBottom = -1;
    world::StylusSteering steering;

    int GetDifficulty() const override { return difficulty; }
    int GetDetailLevel() const override { return detailLevel; }
    // Fixed, unlike the other answers here, which a test can set through fields.
    int GetResolution() const override { return 1; }
    void CountLaserHit() override { Log("CountLaserHit"); }
    void CountLaserKill() override { Log("CountLaserKill"); }
    void CountMissileHit() override { Log("CountMissileHit"); }
    void CountMissileKill() override { Log("CountMissileKill"); }
    void OnMissionOver(int result) override { Log(Join("OnMissionOver", {result})); }
    void PauseGame(int ticks) override { Log(Join("PauseGame", {ticks})); }
    void PressJump(int ticks) override { Log(Join("PressJump", {ticks})); }
    void LevelCallBack(int value) override { Log(Join("LevelCallBack", {value})); }
    void WriteText(std::string_view text, int x, int y, int duration) override {
        Log(Join("WriteText " + std::string(text), {x, y, duration}));
    }
    void WriteText2(std::string_view text, int x, int y, int duration) override {
        Log(Join("WriteText2 " + std::string(text), {x, y, duration}));
    }
    void SetPackageIcon(int frame, std::string_view text) override {
        // The text comes after the number here, unlike in WriteText, so an empty text leaves the
        // line ending in a space: "SetPackageIcon 2 ".
        Log(Join("SetPackageIcon", {frame}) + " " + std::string(text));
    }
    void DismissPackageCaption() override { Log("DismissPackageCaption"); }
    void SetFadeLayer(int r, int g, int b, int level, int period) override {
        Log(Join("SetFadeLayer", {r, g, b, level, period}));
    }
    void SetFogColor(int r1, int g1, int b1, int r2, int g2, int b2) override {
        Log(Join("SetFogColor", {r1, g1, b1, r2, g2, b2}));
    }
    void SetFogColor2(int state) override { Log(Join("SetFogColor2", {state})); }
    void ChangeTunnelTexture(std::string_view spriteFile) override {
        Log("ChangeTunnelTexture " + std::string(spriteFile));
    }
    void SetWarpColors() override { Log("SetWarpColors"); }
    void EndWarpColors() override { Log("EndWarpColors"); }
    int SceneLayerBottom() const override { return sceneLayerBottom; }
    void SetFullScreenView() override { Log("SetFullScreenView"); }
    void HideCockpitLayers() override { Log("HideCockpitLayers"); }
    // Null until a test points it at a layer; the host only hands the pointer out and never
    // deletes it.
    engine::SpriteLayer *hudSpriteLayer = nullptr;
    engine::SpriteLayer *HudSpriteLayer() override { return hudSpriteLayer; }
    world::StylusSteering GetStylusSteering() const override { return steering; }
    void SetLifeFrame(int frame) override { Log(Join("SetLifeFrame", {frame})); }
    void RefreshWeaponDisplay() override { Log("RefreshWeaponDisplay"); }
};

class RecordingPilotHost : public world::PilotHost, public CallLog {
public:
    bool reverseControl = false;
    bool autoTarget = false;
    int pilotDifficulty = 0;
    std::string pilotName = "MAVERICK";
    int lives = 3;

    bool ReverseControl() const override { return reverseControl; }
    bool AutoTarget() const override { return autoTarget; }
    int PilotDifficulty() const override { return pilotDifficulty; }
    std::string PilotName() const override { return pilotName; }
    void AddScore(int points) override { Log(Join("AddScore", {points})); }
    int AddLives(int n) override {
        Log(Join("AddLives", {n}));
        // The total is kept between calls and has no lower bound: from 3, AddLives(-1) returns 2,
        // and a test can read the same number in lives.
        return lives += n;
    }
    void CountLasersFired(int n) override { Log(Join("CountLasersFired", {n})); }
    void CountMissileFired() override { Log("CountMissileFired"); }
};

class RecordingSoundHost : public world::SoundHost, public CallLog {
public:
    // Shared by PlaySfx and PlaySfxEx, so each sound played gets a new number: 1, then 2, and so
    // on. The channel passed to PlaySfxEx is logged but does not affect the number returned.
    int nextChannel = 1;

    int PlaySfx(std::u16string_view name, int volume) override {
        Log(Join("PlaySfx " + engine::WideToNarrow(name), {volume}));
        return nextChannel++;
    }
    int PlaySfxEx(std::u16string_view name, int volume, int channel, bool loop) override {
        // The loop flag is the last number, 1 or 0: volume 128 on channel -1 without looping ends
        // in "128 -1 0".
        Log(Join("PlaySfxEx " + engine::WideToNarrow(name), {volume, channel, loop ? 1 : 0}));
        return nextChannel++;
    }
    void SetChannelVolume(int channel, int volume) override { Log(Join("SetChannelVolume", {channel, volume})); }
    void PlayMusic(std::u16string_view name, int factor) override {
        Log(Join("PlayMusic " + engine::WideToNarrow(name), {factor}));
    }
    void StopMusic() override { Log("StopMusic"); }
};

// Keeps every shot request; makes no shot objects.
class RecordingShotFactory : public world::ShotFactory {
public:
    std::vector<world::ShotRequest> shots;

    render3d::Y3DObject *CreateShot(world::KXScene &, const world::ShotRequest &shot) override {
        shots.push_back(shot);
        // Callers in the world code get null for every shot, so a test sees the request but no
        // object comes of it.
        return nullptr;
    }
    // The guns of the shots since the last call, as text ("0 1").
    std::string TakeGuns() {
        std::string s;
        for (const world::ShotRequest &r : shots) s += (s.empty() ? "" : " ") + std::to_string(r.gun);
        // Drops the whole requests, not just the guns, so a test that needs other fields must read
        // shots first. A second call in a row returns an empty string.
        shots.clear();
        return s;
    }
};

// A scene with all four stand-ins attached.
struct RecordingScene {
    RecordingBattleHost battle;
    RecordingPilotHost pilot;
    RecordingSoundHost sound;
    RecordingShotFactory shots;
    world::KXScene scene;

    RecordingScene() {
        // The scene holds addresses of this object's own members, so the object must stay where it
        // was built for as long as the scene is used.
        scene.battle = &battle;
        scene.pilot = &pilot;
        scene.sound = &sound;
        scene.shotFactory = &shots;
    }
};

}  // namespace testsupport
