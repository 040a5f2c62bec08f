// The world-update benchmark: one battle scene frame without drawing (the collision pass on
// odd frames, every object's update, the laser shots' flight and hit tests, the effects) for
// scenes of 50, 100, 150 and 200 objects, with 300 laser shots kept in flight. The objects
// are a mix of ships tested as spheres (fighter models) and asteroids and capital ships tested
// against their faces, spread over a cube 240 units wide; nothing dies (every object is
// invulnerable). Each case reports the median microseconds of its scene frames.
//
// The ships are plain game objects with the fighter and capital-ship models: the fighter and
// capital-ship classes with their AI take their place in MakeShip below once they exist.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/core/random.h"
#include "engine/files/filemanager.h"
#include "engine/image/imagecache.h"
#include "engine/sprite/spritedefcache.h"
#include "game/scene.h"
#include "lib/materialgenerator.h"
#include "lib/modelgenerator.h"
#include "objects/asteroid.h"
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

void DataFolder() {
    static const bool ready = [] {
        const std::filesystem::path f = std::filesystem::temp_directory_path() / "morvane_world_bench";
        std::filesystem::remove_all(f);
        if (!tools::GenerateModels(f) || !tools::GenerateMaterials(f))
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

void BM_WorldUpdate(benchmark::State &state) {
    DataFolder();
    const int count = static_cast<int>(state.range(0));
    auto w = std::make_unique<World>(count);
    std::vector<double> micros;
    int frame = 0;
    for (auto _ : state) {
        if (frame == FRAMES_PER_SCENE) {
            state.PauseTiming();
            w = std::make_unique<World>(count);
            frame = 0;
            state.ResumeTiming();
        }
        const auto t0 = std::chrono::steady_clock::now();
        w->scene.Update(nullptr);
        const auto t1 = std::chrono::steady_clock::now();
        micros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        TopUpShots(w->scene, w->objects);  // not in the median: the guns are not the world update
        ++frame;
    }
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros.empty() ? 0.0 : micros[micros.size() / 2];
    state.counters["objects"] = count;
    state.counters["shots"] = SHOTS_IN_FLIGHT;
}
BENCHMARK(BM_WorldUpdate)->Arg(50)->Arg(100)->Arg(150)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv) {
    return bench::RunBenchmarks(argc, argv, "world_bench", [](const char *) { return true; });
}
