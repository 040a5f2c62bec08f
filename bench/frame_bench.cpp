// The whole-frame benchmark of a battle-like scene: 3 capital ships, 15 fighters and 10
// asteroids over the fog sky with 500 stars and 2 nebulae, drawn through the layer stack of
// a 3D view and a scene layer into a 480 x 640 frame, along a 1000-frame camera orbit. Four
// cases: lighting on and off, texture dithering on and off. Each case draws the orbit once
// and reports the median milliseconds of its frames.
//
// With --dump_work=FOLDER the program also writes what it drew, so that another renderer can
// be timed on the same work: "frame_scene.txt" (bench/README.md) and the data files it names.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>
#include <vector>

#include "engine/files/filemanager.h"
#include "engine/image/imagecache.h"
#include "engine/layers/layerstack.h"
#include "engine/sprite/spritedefcache.h"
#include "demo/demoscreen3d.h"
#include "lib/backdropgenerator.h"
#include "lib/materialgenerator.h"
#include "lib/modelgenerator.h"
#include "platform/programfolder.h"
#include "render3d/math/mathtables.h"
#include "render3d/assets/modelcache.h"
#include "render3d/raster/rasterizer.h"
#include "render3d/scene/scenelayerelement.h"
#include "render3d/scene/view3delement.h"
#include "render3d/scene/y3dcamera.h"
#include "render3d/scene/y3dmodelobject.h"
#include "render3d/scene/y3dscene.h"
#include "benchmain.h"

namespace {

using namespace render3d;

constexpr int ORBIT_FRAMES = 1000;
constexpr int32_t ORBIT_UNITS = 420;
constexpr int STARS = 500;
constexpr uint32_t BACKDROP = BACKDROP_STARS | BACKDROP_SPRITES | BACKDROP_FOG;

struct Nebula {
    const char *image;
    Angle yaw, pitch, halfWidth, halfHeight;
};
const Nebula NEBULAE[2] = {{"gfx\\background\\nebula1.bmp", 600, 900, 120, 120},
                           {"gfx\\background\\nebula2.bmp", 2600, 1200, 120, 120}};

// The folder of DataFolder, one per process so that runs side by side keep their own.
std::filesystem::path DataFolderPath() {
    return std::filesystem::temp_directory_path() / ("morvane_frame_bench_" + std::to_string(::getpid()));
}

// The data the scene reads: the generated models, materials and backdrop images in a folder
// of loose files that becomes the program folder (removed when the program ends).
const std::filesystem::path &DataFolder() {
    static const std::filesystem::path folder = [] {
        const std::filesystem::path f = DataFolderPath();
        std::filesystem::remove_all(f);
        if (!tools::GenerateModels(f) || !tools::GenerateMaterials(f) || !tools::GenerateBackdropImages(f))
            std::fprintf(stderr, "frame_bench: cannot write the data into %s\n", f.string().c_str());
        platform::SetProgramFolder(f.string());
        engine::SetEngineFileManager(std::make_unique<engine::FileManager>());
        engine::SetEngineImageCache(std::make_unique<engine::ImageCache>(*engine::EngineFileManager()));
        engine::SetEngineSpriteDefCache(
            std::make_unique<engine::SpriteDefCache>(*engine::EngineFileManager(), *engine::EngineImageCache()));
        InitMathTables();
        InitRasterizer();
        return f;
    }();
    return folder;
}

// One battle frame's whole machinery: the stack with its two 3D layers, the scene's objects,
// the camera and the frame they draw into.
struct Battle {
    Battle() {
        DataFolder();
        camera = std::make_unique<Y3DCamera>(0, 640, 0, 480, 1365, 682, 256);
        scene = new Y3DScene();
        scene->SetCamera(camera.get());
        objects = demo::BuildDemoScene(*scene, 3, 15, 10);
        stack.SetSize(480, 640);
        view = new View3DElement(scene, camera.get(), BACKDROP);
        stack.AddLayer(view, 3);
        view->SetFogColor(40, 90, 150, 20, 8, 40);
        Y3DBackground &b = *view->Backdrop();
        b.starSeed = 1234;
        b.starCount = STARS;
        b.Init();
        for (const Nebula &n : NEBULAE) b.AddSprite(n.image, n.yaw, n.pitch, n.halfWidth, n.halfHeight);
        auto *layer = new SceneLayerElement(scene);
        stack.AddLayer(layer, 10);
        layer->SetExtent(480, 640);
        pixels.assign(480 * 640, 0);
        target.pixels = reinterpret_cast<uint8_t *>(pixels.data());
        target.yPitch = 960;
        target.clip = {0, 0, 480, 640};
    }
    void Pose(int frame) {
        demo::PoseDemoScene(objects, frame);
        demo::PlaceDemoCamera(*camera, frame, ORBIT_UNITS);
    }
    void DrawFrame() {
        stack.Draw(target);
        stack.ClearDirt();
    }

    std::unique_ptr<Y3DCamera> camera;
    Y3DScene *scene;  // owned by the scene layer
    std::vector<demo::DemoObject> objects;
    engine::LayerStack stack;
    View3DElement *view;
    std::vector<uint16_t> pixels;
    engine::SurfaceDesc target;
};

void FrameCase(benchmark::State &state, int lighting, int dither) {
    Battle battle;
    battle.scene->lighting = lighting;
    DitherTexturesFlag = dither;
    std::vector<double> ms;
    ms.reserve(ORBIT_FRAMES);
    int frame = 0;
    for (auto _ : state) {
        battle.Pose(frame % ORBIT_FRAMES);
        const auto start = std::chrono::steady_clock::now();
        battle.DrawFrame();
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(battle.pixels.data());
        ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        ++frame;
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms.empty() ? 0.0 : ms[ms.size() / 2];
    state.counters["p90_ms"] = ms.empty() ? 0.0 : ms[ms.size() * 9 / 10];
    state.counters["objects"] = static_cast<double>(battle.objects.size());
    DitherTexturesFlag = 0;
}

// Every frame of the orbit of each case, drawn in order: one checksum of them all per case.
bench::FrameChecksums Checksums() {
    bench::FrameChecksums sums;
    for (int lighting : {1, 0})
        for (int dither : {0, 1}) {
            Battle battle;
            battle.scene->lighting = lighting;
            DitherTexturesFlag = dither;
            uint64_t sum = bench::Fnv1a<uint16_t>(nullptr, 0);
            for (int frame = 0; frame < ORBIT_FRAMES; ++frame) {
                battle.Pose(frame);
                battle.DrawFrame();
                sum = bench::Fnv1a(battle.pixels.data(), battle.pixels.size(), sum);
            }
            sums.emplace_back(std::string("frame/orbit_") + (lighting ? "lit" : "unlit") + (dither ? "_dithered" : ""), sum);
        }
    DitherTexturesFlag = 0;
    return sums;
}

void RegisterCases() {
    for (int lighting : {1, 0})
        for (int dither : {0, 1}) {
            const std::string name = std::string("frame/orbit_") + (lighting ? "lit" : "unlit") + (dither ? "_dithered" : "");
            benchmark::RegisterBenchmark(name.c_str(), [lighting, dither](benchmark::State &s) { FrameCase(s, lighting, dither); })
                ->Iterations(ORBIT_FRAMES)
                ->Unit(benchmark::kMillisecond);
        }
}

void WriteMatrix(std::ostream &out, const Mat3 &m) {
    for (int32_t e : m.m) out << ' ' << e;
}

bool DumpWork(const std::filesystem::path &folder) {
    Battle battle;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::filesystem::copy(DataFolder(), folder,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) return false;
    std::ofstream out(folder / "frame_scene.txt");
    const Y3DBackground &b = *battle.view->Backdrop();
    out << "# frame_bench scene: target 480 640, camera viewport 0 640 0 480, focal 512\n";
    out << "backdrop flags " << BACKDROP << " fog1 " << b.fog1[0] << ' ' << b.fog1[1] << ' ' << b.fog1[2] << " fog2 "
        << b.fog2[0] << ' ' << b.fog2[1] << ' ' << b.fog2[2] << " stars " << b.starSeed << ' ' << STARS << '\n';
    for (const Nebula &n : NEBULAE)
        out << "sprite " << n.image << ' ' << n.yaw << ' ' << n.pitch << ' ' << n.halfWidth << ' ' << n.halfHeight << '\n';
    for (size_t i = 0; i < battle.objects.size(); ++i) {
        const Y3DModelObject &o = *battle.objects[i].object;
        out << "object " << i;
        for (int level = 0; level < LOD_LEVELS; ++level) {
            const Y3DMesh *mesh = GetModel(o.modelSlot[level]);
            out << ' ' << (mesh ? mesh->name : std::string("-")) << ' ' << o.lodDepth[level];
        }
        out << '\n';
    }
    for (int frame = 0; frame < ORBIT_FRAMES; ++frame) {
        battle.Pose(frame);
        out << "frame " << frame << " camera " << battle.camera->position.x << ' ' << battle.camera->position.y << ' '
            << battle.camera->position.z;
        WriteMatrix(out, battle.camera->view);
        out << '\n';
        for (size_t i = 0; i < battle.objects.size(); ++i) {
            const Y3DModelObject &o = *battle.objects[i].object;
            out << "pose " << i << ' ' << o.position.x << ' ' << o.position.y << ' ' << o.position.z;
            WriteMatrix(out, o.orientation);
            out << '\n';
        }
    }
    return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char **argv) {
    RegisterCases();
    const int result = bench::RunBenchmarks(argc, argv, "frame_bench",
                                            [](const char *folder) { return DumpWork(folder); }, Checksums);
    std::error_code ec;
    std::filesystem::remove_all(DataFolderPath(), ec);
    return result;
}
