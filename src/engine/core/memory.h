#pragma once
// The engine's allocator: requests under 128 bytes come from eight size classes of fixed
// blocks carved from chunks that are never returned; larger ones from the system heap.
// A 512 KB emergency reserve is held from start-up and given back at the first failed system
// allocation. Running out for good stops the program with a numbered message.
// Main thread only: nothing on the audio thread may call it.

#include <cstddef>
#include <cstdint>

namespace engine {

// Never returns null; running out ends the program ("Not enough memory at %d").
// Blocks are 16-byte aligned.
void *Allocate(int size);
// Null is ignored; a second free of a pool block is harmless.
void Free(void *p);
// Null behaves as Allocate, size 0 as Free (and returns null); pool blocks always move.
void *Reallocate(void *p, int size);

// Gives the emergency reserve back (or purges unreferenced cache entries); sets the low-memory flag.
void ReleaseReserve();
// While the low-memory flag is set: purges the caches, tells the game, clears the flag;
// then takes the reserve again when it is not held.
void RestoreReserve();
// Frees the reserve at the end of the program.
void FreeEmergencyReserve();
bool LowMemoryFlag();
bool ReserveHeld();

// Who is told when memory ran short: the caches' purges and the game's hook.
struct LowMemoryHandlers {
    void (*purgeSpriteDefs)() = nullptr;
    void (*purgeImages)() = nullptr;
    void (*onLowMemory)() = nullptr;
};
void SetLowMemoryHandlers(const LowMemoryHandlers &handlers);

// The system heap under the allocator; tests inject failing ones. Null restores malloc's.
struct SystemHeap {
    void *(*allocate)(size_t size);
    void *(*reallocate)(void *p, size_t size);
    void (*release)(void *p);
};
void SetSystemHeap(const SystemHeap *heap);

// Replaces the out-of-memory stop's message and exit (tests); the hook must not return.
using OutOfMemoryHook = void (*)(int number);
void SetOutOfMemoryHook(OutOfMemoryHook hook);

// Pool figures for tests and diagnostics.
struct PoolStats {
    uint32_t freeCount[8];
    uint32_t freeCapacity[8];
    uint32_t chunkCount;
    uint32_t chunkCapacity;
};
PoolStats GetPoolStats();
// The size class that serves a request, or -1 for the system heap.
int SizeClassOf(int size);
// The class of a live pool block, or -1 when p is not one.
int PoolClassOfBlock(const void *p);

}  // namespace engine
