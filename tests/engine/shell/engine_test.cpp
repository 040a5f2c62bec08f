#include "engine/shell/engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/files/filemanager.h"
#include "engine/image/imagecache.h"
#include "engine/core/memory.h"
#include "engine/sprite/spritedefcache.h"
#include "support/filefixture.h"
#include "support/image_fixtures.h"

using namespace engine;

namespace {

std::vector<std::string> g_log;
int g_createResult = 1;
Image *g_heldImage = nullptr;

// What the engine has made when the game's hooks run.
std::string Services() {
    std::string s;
    s += EngineFileManager() ? "F" : "-";
    s += EngineImageCache() ? "I" : "-";
    s += EngineSpriteDefCache() ? "S" : "-";
    return s;
}

int CreateGame() {
    g_log.push_back("create " + Services());
    if (EngineImageCache() && EngineSpriteDefCache()) {
        EXPECT_FALSE(EngineImageCache()->keepUnused);
        EXPECT_FALSE(EngineSpriteDefCache()->keepUnused);
        EXPECT_EQ(&EngineSpriteDefCache()->Images(), EngineImageCache());
        // Loaded through the engine's own file manager.
        g_heldImage = EngineImageCache()->Acquire(u"GFX\\A.BMP", 0, true);
    }
    return g_createResult;
}

int DestroyGame() {
    g_log.push_back("destroy " + Services());
    return 5;
}

void OnLowMemory() { g_log.push_back("low memory"); }

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_log.clear();
        g_createResult = 1;
        g_heldImage = nullptr;
        const auto bmp = image_fixtures::ReadFixture("colours24.bmp");
        folder_.Write("gfx/a.bmp", std::string(bmp.begin(), bmp.end()));
        SetGameHooks({CreateGame, DestroyGame, OnLowMemory});
    }
    void TearDown() override { SetGameHooks({}); }

    testing_files::ProgramFolderScope folder_;
};

}  // namespace

TEST_F(EngineTest, TheGameIsBuiltAfterTheServicesAndDestroyedBeforeThem) {
    EXPECT_EQ(EngineStartup(), 1);
    ASSERT_NE(g_heldImage, nullptr);
    // Still referenced when the game is gone: a definition holding the image, and the image
    // itself. Both go with their caches, the definition first (it gives its image back).
    EngineImageCache()->AddRef(g_heldImage);
    EngineSpriteDefCache()->AddUnnamed(std::make_unique<SpriteDef>(EngineImageCache(), g_heldImage));
    EXPECT_EQ(EngineShutdown(), 5);  // the destroy hook's result
    EXPECT_EQ(g_log, (std::vector<std::string>{"create FIS", "destroy FIS"}));
    EXPECT_EQ(Services(), "---");
}

TEST_F(EngineTest, AFailedCreateHookLeavesTheServicesInPlace) {
    g_createResult = 0;
    EXPECT_EQ(EngineStartup(), 0);
    EXPECT_EQ(Services(), "FIS");
    EngineShutdown();
}

TEST_F(EngineTest, ARestartMakesEverythingAnew) {
    EngineStartup();
    EngineImageCache()->Release(g_heldImage);
    EngineShutdown();
    EngineStartup();
    EXPECT_EQ(EngineImageCache()->Count(), 1);  // only the image the new game loaded
    EXPECT_EQ(EngineImageCache()->RefCount(g_heldImage), 1);
    EngineShutdown();
    EXPECT_EQ(Services(), "---");
}

TEST_F(EngineTest, RunningShortOfMemoryPurgesTheEngineCachesAndTellsTheGame) {
    EngineStartup();
    EngineImageCache()->keepUnused = true;
    EngineImageCache()->Release(g_heldImage);
    ASSERT_EQ(EngineImageCache()->Count(), 1);  // kept without a user
    FreeEmergencyReserve();
    ReleaseReserve();  // no reserve to give back: the caches are purged at once
    EXPECT_EQ(EngineImageCache()->Count(), 0);
    RestoreReserve();
    EXPECT_EQ(g_log.back(), "low memory");
    EXPECT_TRUE(ReserveHeld());
    EngineShutdown();
}
