// Feeds arbitrary bytes to the animated model set loader as a file in a scratch program
// folder, then plays frames (negative ticks too) into a scene with a camera and releases the
// set with some of its objects still in the scene.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "game/scene.h"
#include "objects/animatedmodelset.h"
#include "platform/programfolder.h"
#include "render3d/math/mathtables.h"
#include "render3d/scene/y3dcamera.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() / ("morvane_fuzz_y3da_" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        platform::SetProgramFolder(path.string());
        render3d::InitMathTables();
        return path;
    }();
    std::ofstream(folder / "set.y3da", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));

    render3d::Y3DCamera camera(0, 640, 0, 480, 0, 0, 0);
    world::KXScene scene;
    scene.SetCamera(&camera);
    world::AnimatedModelSet set;
    if (!set.Load(u"set.y3da", &scene)) {
        if (set.ObjectCount() != 0 || set.FrameCount() != 0) __builtin_trap();
        return 0;
    }
    if (set.FrameCount() < 1 || set.Frames().size() != static_cast<size_t>(set.FrameCount()) * set.FrameSize())
        __builtin_trap();
    for (int64_t tick : {int64_t{0}, int64_t{1}, int64_t{-1}, int64_t{set.FrameCount()}, int64_t{-7}, INT64_MIN})
        world::ApplyAnimFrame(set, tick, &scene);
    return 0;
}
