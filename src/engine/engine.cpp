/*
 * Sets up the file manager and low-memory hook before creating the game, and takes them down after
 * destroying it. SetGameHooks must come before EngineStartup, which copies onLowMemory once; a
 * missing create or destroy hook yields 0.
 */
#include "engine/engine.h"

#include "engine/filemanager.h"
#include "engine/memory.h"

namespace engine {

namespace {
GameHooks g_hooks;
}  // namespace

void SetGameHooks(const GameHooks &hooks) { g_hooks = hooks; }

int EngineStartup() {
    SetEngineFileManager(std::make_unique<FileManager>());
    LowMemoryHandlers handlers;
    handlers.onLowMemory = g_hooks.onLowMemory;
    SetLowMemoryHandlers(handlers);
    return g_hooks.createGame ? g_hooks.createGame() : 0;
}

int EngineShutdown() {
    const int result = g_hooks.destroyGame ? g_hooks.destroyGame() : 0;
    SetEngineFileManager(nullptr);  // unmounts and deletes its sources
    SetLowMemoryHandlers({});
    return result;
}

}  // namespace engine
