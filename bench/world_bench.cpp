// The world-update benchmark: one battle scene frame without drawing (the collision pass on
// odd frames, every object's update, the laser shots' flight and hit tests, the effects) for
// scenes of 50, 100, 150 and 200 objects, with 300 laser shots kept in flight. The objects
// are a mix of ships tested as spheres (fighter models) and asteroids and capital ships tested
// against their faces, spread over a cube 240 units wide; nothing dies (every object is
// invulnerable). Each case reports the median microseconds of its scene frames.
//
// BM_WorldUpdate's ships are plain game objects with the fighter and capital-ship models, so
// that its figures stay comparable from build to build. BM_Dogfight flies real fighters of a
// mission's templates: two groups of 50 (and a carrier each) fly their state machine against
// each other, shooting their lasers, launching missiles and colliding; every ship is
// invulnerable, so the battle keeps its size. Its median is the whole scene frame with the AI.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/core/random.h"
#include "engine/core/textutil.h"
#include "engine/files/filemanager.h"
#include "engine/image/imagecache.h"
#include "engine/sprite/spritedefcache.h"
#include "game/scene.h"
#include "game/mission.h"
#include "lib/materialgenerator.h"
#include "lib/missioncompiler.h"
#include "lib/missionwriter.h"
#include "lib/modelgenerator.h"
#include "objects/asteroid.h"
#include "objects/capitalship.h"
#include "objects/fighter.h"
#include "objects/kxobject.h"
#include "platform/programfolder.h"
#include "render3d/math/mat3.h"
#include "render3d/math/mathtables.h"
#include "render3d/raster/rasterizer.h"
#include "benchmain.h"

namespace {

using render3d::Fixed;
using render3d::Vec3;
using render3d::Vec64;

constexpr int SHOTS_IN_FLIGHT = 300;
constexpr int CUBE_UNITS = 240;
constexpr int FRAMES_PER_SCENE = 400;  // then the scene is built again (not timed)
constexpr Fixed SHOT_SPEED = 3 * render3d::FIXED_ONE;
constexpr int32_t SHOT_LIFETIME = 40;

constexpr const char *DOGFIGHT_MISSION = "missions\\bench\\dogfight.def";

tools::DefLine Line(std::string key, std::vector<tools::DefItem> values) { return {std::move(key), std::move(values)}; }
tools::DefItem I(int32_t v) { return tools::DefItem::Int(v); }
tools::DefItem N(double v) { return tools::DefItem::Number(v); }
tools::DefItem T(std::string v) { return tools::DefItem::Text(std::move(v)); }

tools::DefLine ModelLine(const std::string &kind, int mode) {
    return Line("Model", {T(kind + "_near.y3d"), N(300), T(kind + "_mid.y3d"), N(900), T(kind + "_far.y3d"), N(4000),
                          I(mode), I(0)});
}

// The dogfight's mission: its templates, a weapon system and a script that does nothing.
bool WriteDogfightMission(const std::filesystem::path &folder) {
    using tools::TemplateData;
    const std::vector<tools::DefLine> fighter = {
        Line("IsActive", {I(1)}),     Line("MaxShield", {I(400)}), Line("MaxHull", {I(300)}),
        Line("MaxSystem", {I(100)}),  Line("MaxSpeed", {N(0.3)}),  Line("MaxDx", {I(24)}),
        Line("MaxDz", {I(32)}),       Line("FireRate", {I(10)}),   Line("GunNum", {I(2)}),
        Line("FireMode", {tools::DefItem::Flags("FIREMODE2")}),    Line("LTTL", {I(40)}),
        Line("LaserPower", {I(6)}),   Line("AttackDist", {N(25)}), Line("UseMissile", {I(1)}),
        Line("MissileNum", {I(1000)}), Line("MissileName", {T("Missile")}), Line("Invulnerable", {I(1)})};
    std::vector<TemplateData> templates = {
        {"Fighter", {}, "KXFighter", fighter},
        {"RedFighter", {"Fighter"}, "", {ModelLine("fighter_a", 1), Line("Group", {T("Red")}), Line("EnemyGroup", {T("Blue")})}},
        {"BlueFighter", {"Fighter"}, "", {ModelLine("fighter_b", 1), Line("Group", {T("Blue")}), Line("EnemyGroup", {T("Red")})}},
        {"Carrier", {}, "KXCapitalShip",
         {ModelLine("capital", 0), Line("IsActive", {I(1)}), Line("MaxShield", {I(400)}), Line("MaxHull", {I(600)}),
          Line("MaxSystem", {I(100)}), Line("MaxSpeed", {N(0.02)}), Line("Rotation", {N(0), N(0), N(1)}),
          Line("GunNum", {I(4)}), Line("FireRate", {I(20)}), Line("LTTL", {I(50)}), Line("LaserPower", {I(8)}),
          Line("Invulnerable", {I(1)})}},
        {"RedCarrier", {"Carrier"}, "", {Line("Group", {T("Red")}), Line("EnemyGroup", {T("Blue")}), Line("GunSeed", {I(11)})}},
        {"BlueCarrier", {"Carrier"}, "", {Line("Group", {T("Blue")}), Line("EnemyGroup", {T("Red")}), Line("GunSeed", {I(29)})}},
        {"Missile", {}, "KXRocket",
         {ModelLine("rocket", 1), Line("IsActive", {I(1)}), Line("MaxSpeed", {N(0.55)}), Line("MaxDx", {I(40)}),
          Line("MaxDz", {I(40)}), Line("MaxHull", {I(1)}), Line("ExplosionPower", {I(150)}), Line("TTL", {I(240)})}},
    };
    tools::WeaponSystemData weapons;
    weapons.lasers.push_back({"lasergun", 0, false, 10, 40, 0x040404, 0, 20, ""});
    tools::MissionFileData mission;
    mission.templateFiles = {"missions\\bench\\templates.def"};
    mission.script = "missions\\bench\\dogfight.nbc";
    mission.weaponSystem = "missions\\bench\\weapons.def";
    const tools::CompiledMissionScript script = tools::CompileMissionScript("void Init() {\n}\n", "dogfight.msc");
    auto write = [&](const char *name, const std::string &bytes) {
        std::filesystem::create_directories(folder / "missions" / "bench");
        std::FILE *out = std::fopen((folder / "missions" / "bench" / name).string().c_str(), "wb");
        if (!out) return false;
        const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
        return std::fclose(out) == 0 && ok && !bytes.empty();
    };
    return script.ok && write("templates.def", tools::WriteTemplateFile(templates)) &&
           write("weapons.def", tools::WriteWeaponSystemFile(weapons)) &&
           write("dogfight.def", tools::WriteMissionFile(mission)) &&
           write("dogfight.nbc", std::string(script.bytes.begin(), script.bytes.end()));
}

void DataFolder() {
    static const bool ready = [] {
        const std::filesystem::path f = std::filesystem::temp_directory_path() / "morvane_world_bench";
        std::filesystem::remove_all(f);
        if (!tools::GenerateModels(f) || !tools::GenerateMaterials(f) || !WriteDogfightMission(f))
            std::fprintf(stderr, "world_bench: cannot write the data into %s\n", f.string().c_str());
        platform::SetProgramFolder(f.string());
        engine::SetEngineFileManager(std::make_unique<engine::FileManager>());
        engine::SetEngineImageCache(std::make_unique<engine::ImageCache>(*engine::EngineFileManager()));
        engine::SetEngineSpriteDefCache(
            std::make_unique<engine::SpriteDefCache>(*engine::EngineFileManager(), *engine::EngineImageCache()));
        render3d::InitMathTables();
        render3d::InitRasterizer();
        return true;
    }();
    (void)ready;
}

int Random(int n) { return engine::Rand() % n; }

Vec64 RandomPlace() {
    auto c = [] { return (int64_t{Random(CUBE_UNITS)} - CUBE_UNITS / 2) << 16; };
    return {c(), c(), c()};
}

void Models(world::KXObject &o, tools::ModelKind kind, int mode) {
    const std::string n0 = tools::ModelFileName(kind, 0), n1 = tools::ModelFileName(kind, 1),
                      n2 = tools::ModelFileName(kind, 2);
    o.SetModelLods(n0, 100 << 16, n1, 400 << 16, n2, 1600 << 16, mode, 0, nullptr);
}

// One object of the mix: 6 of every 10 are fighters, 3 asteroids, 1 a capital ship.
world::KXObject *MakeShip(int k) {
    world::KXObject *o = nullptr;
    switch (k % 10) {
    case 0: {
        o = new world::KXObject;
        Models(*o, tools::ModelKind::Capital, 0);
        o->laserHitTestMode = world::LASER_TEST_FACES;
        o->isCapitalShip = 1;
        o->Speed = 6553;
        break;
    }
    case 1:
    case 2:
    case 3: {
        auto *rock = new world::KXAsteroid;
        Models(*rock, k % 2 ? tools::ModelKind::Asteroid1 : tools::ModelKind::Asteroid2, 0);
        rock->Rotation = {6553, 3276, 0};
        o = rock;
        break;
    }
    default: {
        o = new world::KXObject;
        Models(*o, k % 2 ? tools::ModelKind::FighterA : tools::ModelKind::FighterB, 1);
        o->laserHitTestMode = world::LASER_TEST_SPHERE;
        o->avoids = 1;
        o->Speed = 19660;  // 0.3
        o->MaxDx = 20;
        break;
    }
    }
    o->IsActive = 1;
    o->Invulnerable = 1;
    o->Hull = o->MaxHull = 1000;
    o->position = RandomPlace();
    o->orientation = render3d::MatMul(render3d::MatRotY(Random(4096)), render3d::MatRotX(Random(4096)));
    return o;
}

int ShotCount(const world::KXScene &scene) {
    int n = 0;
    for (const render3d::Y3DObject *s = scene.Head(); s; s = s->next) ++n;
    return n;
}

// Shots from random objects along their forward axis until SHOTS_IN_FLIGHT fly.
void TopUpShots(world::KXScene &scene, const std::vector<world::KXObject *> &objects) {
    for (int n = ShotCount(scene); n < SHOTS_IN_FLIGHT; ++n) {
        world::KXObject *from = objects[static_cast<size_t>(Random(static_cast<int>(objects.size())))];
        world::ShotRequest r;
        r.owner = from;
        r.position = from->position;
        r.direction = render3d::MatColumn(from->orientation, 2);
        r.colour = 0x00FF4000;
        r.speed = SHOT_SPEED;
        r.lifetime = SHOT_LIFETIME - Random(SHOT_LIFETIME / 2);
        r.power = 5;
        scene.shotFactory->CreateShot(scene, r);
    }
}

struct World {
    explicit World(int count) {
        engine::SeedRand(1234);
        for (int k = 0; k < count; ++k) {
            world::KXObject *o = MakeShip(k);
            objects.push_back(o);
            scene.AddObject(o);
        }
        TopUpShots(scene, objects);
    }
    world::KXScene scene;
    std::vector<world::KXObject *> objects;
};

// Times the scene update of every iteration (a new world every FRAMES_PER_SCENE frames, made
// outside the timing); after(world) runs after each timed update, untimed too. The times in
// microseconds, sorted.
template <typename W, typename Make, typename After>
std::vector<double> TimeFrames(benchmark::State &state, Make make, After after) {
    std::unique_ptr<W> w = make();
    std::vector<double> micros;
    int frame = 0;
    for (auto _ : state) {
        if (frame == FRAMES_PER_SCENE) {
            state.PauseTiming();
            w = make();
            frame = 0;
            state.ResumeTiming();
        }
        const auto t0 = std::chrono::steady_clock::now();
        w->scene.Update(nullptr);
        const auto t1 = std::chrono::steady_clock::now();
        micros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        after(*w);
        ++frame;
    }
    std::sort(micros.begin(), micros.end());
    return micros;
}

void BM_WorldUpdate(benchmark::State &state) {
    DataFolder();
    const int count = static_cast<int>(state.range(0));
    const std::vector<double> micros = TimeFrames<World>(
        state, [count] { return std::make_unique<World>(count); },
        [](World &w) { TopUpShots(w.scene, w.objects); });  // not in the median: the guns are not the world update
    state.counters["median_us"] = micros.empty() ? 0.0 : micros[micros.size() / 2];
    state.counters["objects"] = count;
    state.counters["shots"] = SHOTS_IN_FLIGHT;
}
BENCHMARK(BM_WorldUpdate)->Arg(50)->Arg(100)->Arg(150)->Arg(200)->Unit(benchmark::kMicrosecond);

// Two groups of fighters from the mission's templates, each with its carrier, spread over
// the cube and heading for the other side; the mission's script machine launches their
// missiles.
struct Dogfight {
    explicit Dogfight(int fighters) : mission(engine::EngineFileManager()) {
        engine::SeedRand(1234);
        if (mission.Load(engine::NarrowToWide(DOGFIGHT_MISSION)) != 1 || !mission.Start(&scene, nullptr)) {
            std::fprintf(stderr, "world_bench: the dogfight mission does not start\n");
            return;
        }
        auto place = [&](const char *kind, Vec64 at, int turn) {
            world::KXObject *o = mission.CreateFromTemplate(kind);
            if (!o) return;
            o->position = at;
            o->orientation = render3d::MatRotY(turn);
            scene.AddObject(o);
            ++count;
        };
        place("RedCarrier", {0, 0, -260 * int64_t{render3d::FIXED_ONE}}, 0);
        place("BlueCarrier", {0, 0, 260 * int64_t{render3d::FIXED_ONE}}, 2048);
        for (int k = 0; k < fighters; ++k) {
            const bool red = k % 2 == 0;
            Vec64 at = RandomPlace();
            at.z = (at.z >> 2) + (red ? -90 : 90) * int64_t{render3d::FIXED_ONE};
            place(red ? "RedFighter" : "BlueFighter", at, (red ? 0 : 2048) + Random(800) - 400);
        }
    }
    ~Dogfight() { mission.End(); }
    world::Mission mission;
    world::KXScene scene;
    int count = 0;
};

void BM_Dogfight(benchmark::State &state) {
    DataFolder();
    const int fighters = static_cast<int>(state.range(0));
    int64_t shots = 0, rockets = 0, ships = 0;
    const std::vector<double> micros = TimeFrames<Dogfight>(
        state, [fighters] { return std::make_unique<Dogfight>(fighters); },
        [&](Dogfight &w) {
            shots += ShotCount(w.scene);
            rockets += static_cast<int64_t>(w.scene.Objects().size()) - w.count;
            ships = w.count;
        });
    state.counters["median_us"] = micros.empty() ? 0.0 : micros[micros.size() / 2];
    state.counters["ships"] = static_cast<double>(ships);
    state.counters["shots_per_frame"] = micros.empty() ? 0.0 : double(shots) / double(micros.size());
    state.counters["missiles_per_frame"] = micros.empty() ? 0.0 : double(rockets) / double(micros.size());
}
BENCHMARK(BM_Dogfight)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv) {
    return bench::RunBenchmarks(argc, argv, "world_bench", [](const char *) { return true; });
}
