#pragma once
// Engine start-up and shut-down: the engine's shared services are made, then the game is
// built through its create hook; at the end the destroy hook runs and the services go.

namespace engine {

// The game's three hooks. createGame builds the game (nonzero = success); destroyGame shuts
// the screens down and deletes the game; onLowMemory lets the game free what it can.
struct GameHooks {
    int (*createGame)() = nullptr;
    int (*destroyGame)() = nullptr;
    void (*onLowMemory)() = nullptr;
};
void SetGameHooks(const GameHooks &hooks);

// Makes the engine's services, then returns the create hook's result.
int EngineStartup();
// Runs the destroy hook, then removes the engine's services; returns the hook's result.
int EngineShutdown();

// Makes the engine's file manager, image cache and sprite-definition cache afresh, as the
// start-up does, for the program folder set now; caches installed before are removed first
// (they read through the manager they were made with). Tools, benches and tests that run
// engine code without the start-up use it; RemoveEngineFiles takes them away again.
void InstallEngineFiles();
void RemoveEngineFiles();

}  // namespace engine
