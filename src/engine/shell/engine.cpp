/*
 * Builds the file manager and the two caches on top of it, hooks them to the low-memory handlers,
 * and runs the game's create and destroy hooks inside their lifetime. SetGameHooks has to come
 * before EngineStartup, which copies onLowMemory and calls createGame.
 */
#include "engine/shell/engine.h"

#include "engine/files/filemanager.h"
#include "engine/image/imagecache.h"
#include "engine/core/memory.h"
#include "engine/sprite/spritedefcache.h"

namespace engine {

namespace {
GameHooks g_hooks;
}  // namespace

void SetGameHooks(const GameHooks &hooks) { g_hooks = hooks; }

void InstallEngineFiles() {
    SetEngineSpriteDefCache(nullptr);
    SetEngineImageCache(nullptr);
    SetEngineFileManager(std::make_unique<FileManager>());
    // Takes a reference to the manager, as the next line does to both, which fixes the order of
    // creation.
    SetEngineImageCache(std::make_unique<ImageCache>(*EngineFileManager()));
    SetEngineSpriteDefCache(std::make_unique<SpriteDefCache>(*EngineFileManager(), *EngineImageCache()));
}

void RemoveEngineFiles() {
    SetEngineFileManager(nullptr);  // unmounts and deletes its sources; the caches never read again
    // Definitions first: each gives its image back to the image cache.
    SetEngineSpriteDefCache(nullptr);
    SetEngineImageCache(nullptr);
}

int EngineStartup() {
    InstallEngineFiles();
    LowMemoryHandlers handlers;
    handlers.purgeSpriteDefs = [] { EngineSpriteDefCache()->Purge(); };
    handlers.purgeImages = [] { EngineImageCache()->Purge(); };
    handlers.onLowMemory = g_hooks.onLowMemory;
    SetLowMemoryHandlers(handlers);
    return g_hooks.createGame ? g_hooks.createGame() : 0;
}

int EngineShutdown() {
    // The game is destroyed while the services still exist.
    const int result = g_hooks.destroyGame ? g_hooks.destroyGame() : 0;
    // The purge handlers call through the installed caches, so they are dropped before the caches
    // go.
    SetLowMemoryHandlers({});
    RemoveEngineFiles();
    return result;
}

}  // namespace engine
