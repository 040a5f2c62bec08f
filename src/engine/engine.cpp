#include "engine/engine.h"

#include "engine/memory.h"

namespace engine {

namespace {
GameHooks g_hooks;
}  // namespace

void SetGameHooks(const GameHooks &hooks) { g_hooks = hooks; }

int EngineStartup() {
    LowMemoryHandlers handlers;
    handlers.onLowMemory = g_hooks.onLowMemory;
    SetLowMemoryHandlers(handlers);
    return g_hooks.createGame ? g_hooks.createGame() : 0;
}

int EngineShutdown() {
    const int result = g_hooks.destroyGame ? g_hooks.destroyGame() : 0;
    SetLowMemoryHandlers({});
    return result;
}

}  // namespace engine
