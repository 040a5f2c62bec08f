/*
 * Plays a mission without a screen or audible sound and records what happens as lines of text.
 * RunMission parses the control events, resets the shared random and render state, wires tracing
 * hosts into a scene, starts the mission and then repeats input, update and render until the frame
 * limit or a mission-over call. The hosts, the script-call hook and the world trace all append
 * through one Trace, which stamps each line with the scene's frame counter. The setup order
 * matters because random numbers and caches are global to the program.
 */
#include "lib/missionrunner.h"

#include <cinttypes>
#include <cstdio>
#include <sstream>

#include "engine/core/random.h"
#include "engine/core/textutil.h"
#include "engine/files/filemanager.h"
#include "engine/sound/soundmanager.h"
#include "game/api/scriptapi.h"
#include "game/host.h"
#include "game/mission.h"
#include "game/scene.h"
#include "lib/worldtrace.h"
#include "objects/player.h"
#include "objects/spacedust.h"
#include "platform/nullsoundkit.h"
#include "render3d/assets/materialcache.h"
#include "render3d/assets/modelcache.h"
#include "render3d/backdrop/y3dbackground.h"
#include "render3d/math/mathtables.h"
#include "render3d/raster/rasterizer.h"
#include "render3d/raster/rendertarget.h"
#include "render3d/raster/zbuffer.h"
#include "render3d/scene/y3dcamera.h"
#include "script/vmachine.h"

namespace tools {

namespace {

using world::KXObject;

// Borrows both the line list and the frame counter, so the result and the scene must outlive it.
// Reading the counter through a pointer gives each line the frame at the time of the call.
struct Trace {
    std::vector<std::string> *lines;
    const int64_t *frame;
    void Add(const std::string &text) {
        char head[32];
        std::snprintf(head, sizeof head, "%6" PRId64 " ", *frame);
        lines->push_back(head + text);
    }
};

// Puts a space before each value, so that the result can follow a name directly: {10, 20} gives "
// 10 20".
std::string Numbers(std::initializer_list<long long> values) {
    std::string s;
    for (long long v : values) s += " " + std::to_string(v);
    return s;
}

class TraceBattleHost : public world::BattleHost {
public:
    explicit TraceBattleHost(Trace &t) : trace_(t) {}
    int32_t missionOver = 0;

    int GetDifficulty() const override { return difficulty; }
    int GetDetailLevel() const override { return 0; }
    int GetResolution() const override { return 1; }
    void CountLaserHit() override { Log("CountLaserHit"); }
    void CountLaserKill() override { Log("CountLaserKill"); }
    void CountMissileHit() override { Log("CountMissileHit"); }
    void CountMissileKill() override { Log("CountMissileKill"); }
    void OnMissionOver(int result) override {
        Log("OnMissionOver" + Numbers({result}));
        // The first non-zero result is kept and ends the frame loop of RunMission; later calls are
        // traced but cannot replace it. A result of 0 leaves the mission running.
        if (!missionOver) missionOver = result;
    }
    void PauseGame(int ticks) override { Log("PauseGame" + Numbers({ticks})); }
    void PressJump(int ticks) override { Log("PressJump" + Numbers({ticks})); }
    void LevelCallBack(int value) override { Log("LevelCallBack" + Numbers({value})); }
    void WriteText(std::string_view text, int x, int y, int duration) override {
        Log("WriteText \"" + std::string(text) + "\"" + Numbers({x, y, duration}));
    }
    void WriteText2(std::string_view text, int x, int y, int duration) override {
        Log("WriteText2 \"" + std::string(text) + "\"" + Numbers({x, y, duration}));
    }
    void SetPackageIcon(int frame, std::string_view text) override {
        Log("SetPackageIcon" + Numbers({frame}) + " \"" + std::string(text) + "\"");
    }
    void DismissPackageCaption() override {}
    void SetFadeLayer(int r, int g, int b, int level, int period) override {
        Log("SetFadeLayer" + Numbers({r, g, b, level, period}));
    }
    void SetFogColor(int r1, int g1, int b1, int r2, int g2, int b2) override {
        Log("SetFogColor" + Numbers({r1, g1, b1, r2, g2, b2}));
    }
    void SetFogColor2(int state) override { Log("SetFogColor2" + Numbers({state})); }
    void ChangeTunnelTexture(std::string_view file) override { Log("ChangeTunnelTexture " + std::string(file)); }
    void SetWarpColors() override { Log("SetWarpColors"); }
    void EndWarpColors() override { Log("EndWarpColors"); }
    int SceneLayerBottom() const override { return 640; }
    void SetFullScreenView() override { Log("SetFullScreenView"); }
    void HideCockpitLayers() override { Log("HideCockpitLayers"); }
    engine::SpriteLayer *HudSpriteLayer() override { return nullptr; }
    world::StylusSteering GetStylusSteering() const override { return steering; }
    void SetLifeFrame(int frame) override { Log("SetLifeFrame" + Numbers({frame})); }
    void RefreshWeaponDisplay() override {}

    int difficulty = 0;
    world::StylusSteering steering;

private:
    void Log(const std::string &text) { trace_.Add("battle " + text); }
    Trace &trace_;
};

class TracePilotHost : public world::PilotHost {
public:
    TracePilotHost(Trace &t, int difficulty) : trace_(t), difficulty_(difficulty) {}
    bool ReverseControl() const override { return false; }
    bool AutoTarget() const override { return false; }
    int PilotDifficulty() const override { return difficulty_; }
    std::string PilotName() const override { return "RUNNER"; }
    void AddScore(int points) override { trace_.Add("pilot AddScore" + Numbers({points})); }
    // The trace gets the change, the caller the new total: with three lives, AddLives(-1) logs -1
    // and returns 2.
    int AddLives(int n) override {
        lives_ += n;
        trace_.Add("pilot AddLives" + Numbers({n}));
        return lives_;
    }
    void CountLasersFired(int) override {}
    void CountMissileFired() override { trace_.Add("pilot CountMissileFired"); }

private:
    Trace &trace_;
    int difficulty_;
    int lives_ = 3;
};

// The sound manager over the silent kit, with the script-visible calls traced.
class TraceSoundHost : public world::SoundHost {
public:
    // Sounds and music still reach the inner host, and its return values are passed back
    // unchanged, so tracing does not alter what callers see.
    TraceSoundHost(Trace &t, world::SoundHost &inner) : trace_(t), inner_(inner) {}
    int PlaySfx(std::u16string_view name, int volume) override {
        trace_.Add("sound PlaySfx " + engine::WideToNarrow(name) + Numbers({volume}));
        return inner_.PlaySfx(name, volume);
    }
    int PlaySfxEx(std::u16string_view name, int volume, int channel, bool loop) override {
        trace_.Add("sound PlaySfxEx " + engine::WideToNarrow(name) + Numbers({volume}));
        return inner_.PlaySfxEx(name, volume, channel, loop);
    }
    void SetChannelVolume(int channel, int volume) override { inner_.SetChannelVolume(channel, volume); }
    void PlayMusic(std::u16string_view name, int factor) override {
        trace_.Add("sound PlayMusic " + engine::WideToNarrow(name) + Numbers({factor}));
        inner_.PlayMusic(name, factor);
    }
    void StopMusic() override {
        trace_.Add("sound StopMusic");
        inner_.StopMusic();
    }

private:
    Trace &trace_;
    world::SoundHost &inner_;
};

enum class ControlKind { KEY_DOWN, KEY_UP, STYLUS, AUTO_FIRE };

struct ControlEvent {
    int frame;
    ControlKind kind;
    int32_t bit;  // the key's control bit; the auto-fire switch
    world::StylusSteering steering;
};

// Turns the control text into events in the order of its lines, without sorting. RunMission stops
// at the first event that is not yet due, so lines need ascending frames: after an event for frame
// 100, one for frame 50 waits until 100 as well. The first bad line ends parsing, with its number
// in error.
bool ParseControls(const std::string &text, std::vector<ControlEvent> &events, std::string &error) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        std::istringstream words(line);
        long long frame = 0;
        std::string what;
        const std::string where = "control line " + std::to_string(number) + ": ";
        // The upper limit on the frame keeps the later cast to int exact.
        if (!(words >> frame >> what) || frame < 1 || frame > INT32_MAX ||
            (what != "down" && what != "up" && what != "stylus" && what != "autofire")) {
            error = where + "expected \"<frame> down|up <bit>\"";
            return false;
        }
        ControlEvent event{static_cast<int>(frame), ControlKind::KEY_DOWN, 0, {}};
        if (what == "stylus") {
            // Steering x and y from -1 to 1, the offset from the steering centre in pixels.
            double sx = 0, sy = 0;
            long long ox = 0, oy = 0;
            if (!(words >> sx >> sy >> ox >> oy) || sx < -1 || sx > 1 || sy < -1 || sy > 1 || ox < -1000 ||
                ox > 1000 || oy < -1000 || oy > 1000) {
                error = where + "expected \"<frame> stylus <x> <y> <offset x> <offset y>\"";
                return false;
            }
            event.kind = ControlKind::STYLUS;
            // Fixed point with 16 fraction bits: 0.5 becomes 32768 and -1 becomes -65536. The
            // offsets stay whole pixels.
            event.steering = {static_cast<int32_t>(sx * 65536.0), static_cast<int32_t>(sy * 65536.0),
                              static_cast<int32_t>(ox), static_cast<int32_t>(oy)};
            events.push_back(event);
            continue;
        }
        std::string bit;
        if (!(words >> bit)) {
            error = where + (what == "autofire" ? "expected \"<frame> autofire 0|1\"" : "expected \"<frame> down|up <bit>\"");
            return false;
        }
        char *end = nullptr;
        // Base 0 lets the prefix choose the radix: "16" and "0x10" both give 16, while a leading
        // zero means octal, so "010" gives 8. Testing *end refuses trailing characters as in "4x",
        // and a value too large for strtoll saturates and fails the range check.
        const long long value = std::strtoll(bit.c_str(), &end, 0);
        if (!end || *end || value < 0 || value > INT32_MAX || (what == "autofire" && value > 1)) {
            error = where + "bad " + (what == "autofire" ? "switch" : "bit") + " \"" + bit + "\"";
            return false;
        }
        event.kind = what == "down" ? ControlKind::KEY_DOWN : what == "up" ? ControlKind::KEY_UP : ControlKind::AUTO_FIRE;
        event.bit = static_cast<int32_t>(value);
        events.push_back(event);
    }
    return true;
}

// Writes an object by name rather than by handle, which keeps the text comparable between runs. A
// resource without a live object gives null, and types other than resource and integer give a
// question mark.
std::string Argument(const script::ScriptValue &v) {
    if (v.type == script::TYPE_RESOURCE) {
        KXObject *o = world::LiveObject(v.res);
        return o ? "\"" + o->Name + "\"" : std::string("null");
    }
    if (v.type == script::TYPE_INT) return std::to_string(v.i);
    return "?";
}

// The bays the battle screen gives the player: the laser gun and the default units, each
// missile loaded to its capacity as the menus load it; the laser gun selected.
void ArmPlayer(world::Mission &mission, KXObject *player, Trace &trace) {
    auto *ship = dynamic_cast<world::KXPlayer *>(player);
    if (!ship) return;
    world::WeaponList &list = mission.Weapons();
    // The ammunition is set before SetupWeaponBays builds the bays from this list. A missile with
    // capacity 8 gets ammunition 8 and maximum 8; other weapon kinds keep their values.
    for (int i = 0; i < list.Count(); ++i)
        if (list[i]->kind == world::WEAPON_MISSILE) list[i]->ammunition = list[i]->maxAmmunition = list[i]->capacity;
    std::string error;
    world::WeaponBays bays;
    if (!world::SetupWeaponBays(mission.LaserGun(), list, mission.DefaultUnits(), bays, &error)) {
        trace.Add("no weapons: " + error);
        return;
    }
    ship->bays = std::move(bays);
    // -1 names no bay, so NextWeapon makes the first selection itself.
    ship->selectedBay = -1;
    ship->NextWeapon();
}

}  // namespace

std::string MissionRunResult::Text() const {
    std::string s;
    for (const std::string &line : trace) s += line + "\n";
    return s;
}

MissionRunResult RunMission(engine::FileManager &files, const MissionRunOptions &options) {
    MissionRunResult result;
    std::vector<ControlEvent> controls;
    // Parsed before any global state is touched; a bad control line returns with loaded still
    // false and an empty trace.
    if (!ParseControls(options.controls, controls, result.error)) return result;

    // Two generators take part: the program's, seeded from the options, and the scripts', reset to
    // 0. Both are set before the mission can draw from them, otherwise a run would depend on the
    // one before it.
    engine::SeedRand(options.seed);
    world::SetScriptRandState(0);
    // Every run starts as the program does, with empty caches: models kept from an earlier run
    // would point at materials that the rasterizer's start empties. The models and materials
    // come from the archive of this run's program folder, not the one of an earlier run.
    engine::StaticFileManager().Remount();
    render3d::FreeAllModels();
    render3d::FreeAllMaterials();
    render3d::InitMathTables();
    render3d::InitRasterizer();
    // Drawn as the game draws with its default settings, whatever an earlier game run set.
    render3d::DitherTexturesFlag = 0;

    // One zeroed buffer serves all frames, so a pixel that a frame does not draw keeps its earlier
    // value and still enters the hash at the end.
    std::vector<uint16_t> pixels(static_cast<size_t>(render3d::TARGET_PIXELS));
    engine::SurfaceDesc surface;
    surface.pixels = reinterpret_cast<uint8_t *>(pixels.data());
    surface.yPitch = render3d::TARGET_WIDTH * 2;

    world::KXScene scene;
    Trace trace{&result.trace, &scene.frameCounter};
    TraceBattleHost battle(trace);
    battle.difficulty = options.difficulty;
    TracePilotHost pilot(trace, options.difficulty);
    engine::SoundManager manager(std::make_unique<platform::NullSoundKit>());
    world::SoundManagerHost managerHost(manager);
    TraceSoundHost sound(trace, managerHost);
    render3d::Y3DCamera camera(0, render3d::TARGET_HEIGHT, 0, render3d::TARGET_WIDTH, 0, 0, 0);
    render3d::Y3DBackground backdrop(render3d::BACKDROP_STARS | render3d::BACKDROP_SPRITES, 0, 0, 0, 0, 0, 0);
    scene.battle = &battle;
    scene.pilot = &pilot;
    scene.sound = &sound;
    scene.backdrop = &backdrop;
    scene.background = new world::SpaceDust;
    scene.onScriptCall = [&](const world::ScriptCallRecord &call) {
        std::string args;
        for (const script::ScriptValue &v : call.arguments) args += (args.empty() ? "" : ", ") + Argument(v);
        trace.Add("call " + call.name + "(" + args + ")" +
                  (call.ran ? " -> " + std::to_string(call.result) : std::string(" (not defined)")));
    };

    WorldTrace ships([&](const std::string &line) { trace.Add(line); });
    if (options.traceWorld) ships.Attach(scene);

    world::Mission mission(&files);
    if (mission.Load(engine::NarrowToWide(options.missionFile)) != 1) {
        result.error = "cannot read the mission \"" + options.missionFile + "\"";
        return result;
    }
    result.loaded = true;
    mission.SetDifficulty(options.difficulty);
    scene.SetCamera(&camera);
    KXObject *player = nullptr;
    trace.Add("start " + options.missionFile);
    if (mission.Start(&scene, &player)) {
        result.started = true;
        ArmPlayer(mission, player, trace);
    } else {
        // Until every class of the ship templates exists, play the script without a player.
        trace.Add("no player: " + mission.StartError());
        // The second attempt runs with no camera. Its return value is ignored and started stays
        // false, which tells the caller that just the script ran. The camera has to be back before
        // the frame loop renders.
        scene.SetCamera(nullptr);
        mission.Start(&scene, &player);
        scene.SetCamera(&camera);
    }
    trace.Add("Init done, " + std::to_string(scene.Events().size()) + " events");

    std::string ticker, radio;
    // The keys now held, as a mask: down 1 and down 4 give 5, then up 1 leaves 4.
    int32_t keyBits = 0;
    size_t nextControl = 0;
    // Mission over is tested between frames, so the frame that reports it is still rendered and
    // counted.
    for (int f = 0; f < options.frames && !battle.missionOver; ++f) {
        // Takes each event due for the coming frame, several if they share it. With the counter at
        // 9, events for frame 10 and earlier are applied before the update.
        while (nextControl < controls.size() && controls[nextControl].frame <= scene.frameCounter + 1) {
            const ControlEvent &c = controls[nextControl++];
            // Looked up again for each event, because the player may be missing or gone. Auto-fire
            // and key events then have no receiver, but keyBits still follows the keys, so later
            // messages carry the right mask.
            world::KXPlayer *ship = dynamic_cast<world::KXPlayer *>(scene.player.Get());
            switch (c.kind) {
            case ControlKind::STYLUS: battle.steering = c.steering; break;
            case ControlKind::AUTO_FIRE:
                if (ship) ship->autoFire = c.bit;
                break;
            case ControlKind::KEY_DOWN:
            case ControlKind::KEY_UP: {
                const bool down = c.kind == ControlKind::KEY_DOWN;
                keyBits = down ? (keyBits | c.bit) : (keyBits & ~c.bit);
                if (KXObject *p = scene.player.Get()) {
                    world::ObjectEvent event;
                    event.message = world::MSG_KEY;
                    event.a = keyBits;
                    event.b = down ? 1 : 2;
                    event.c = c.bit;
                    p->OnEvent(&scene, event);
                }
                break;
            }
            }
        }
        scene.Update(nullptr);
        if (options.traceWorld) ships.AfterFrame(scene);
        render3d::ClearZBuffer();
        // Rendering is more than output here: it takes random numbers, so leaving it out would
        // change what later frames do.
        scene.Render(surface);
        ++result.framesPlayed;
        // The cockpit counts the texts down and shows what changes.
        if (scene.tickerLine != ticker) trace.Add("ticker \"" + (ticker = scene.tickerLine) + "\"");
        // A line appears when the text differs from the last one, and the assignment inside the
        // argument remembers it. Repeating the same text, or changing the kind alone, adds
        // nothing.
        if (scene.radioText != radio) trace.Add("radio " + std::to_string(scene.radioKind) + " \"" + (radio = scene.radioText) + "\"");
        if (scene.tickerCountdown > 0) --scene.tickerCountdown;
        if (scene.radioCountdown > 0) --scene.radioCountdown;
    }
    if (options.traceWorld) ships.Finish();
    result.missionOver = battle.missionOver;
    result.pendingResult = scene.pendingScriptResult;
    // What the frames drew and how many random numbers they took, in two numbers.
    uint32_t hash = 2166136261u;
    // An FNV-1a style hash over whole 16-bit pixels, with unsigned arithmetic wrapping at 32 bits.
    // A single changed pixel in the last frame alters it.
    for (uint16_t p : pixels) hash = (hash ^ p) * 16777619u;
    char summary[80];
    // Drawing one more number shows where the generator stands: runs that used it differently will
    // usually print another value here, even with the same picture.
    std::snprintf(summary, sizeof summary, "last frame %08" PRIx32 ", next random %d", hash, engine::Rand());
    trace.Add(summary);
    trace.Add("end after " + std::to_string(result.framesPlayed) + " frames: mission over " +
              std::to_string(result.missionOver) + ", pending result " + std::to_string(result.pendingResult));
    // Called after the results have been copied out, so ending the mission cannot change them.
    mission.End();
    return result;
}

}  // namespace tools
