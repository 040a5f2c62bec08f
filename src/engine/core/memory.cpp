/*
 * Serves small requests from eight pools of fixed-size blocks and passes larger ones to a
 * replaceable system heap. The pools are set up by the first small request and grow by whole
 * chunks, which are never given back. Freeing tells the two kinds apart by address, then trusts
 * the block's header for its class. When the system heap refuses, a reserve block or the purge
 * handlers make room for one retry, and a second refusal ends the process. All state sits in one
 * unlocked object that belongs to a single thread.
 */
#include "engine/core/memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/debugoutput.h"
#include "platform/platform.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// Under AddressSanitizer the payload of a free block is marked unreadable, so a use after free is
// reported although the memory never left the pool. The header stays readable, since Free must
// inspect it.
#define POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define POOL_POISON(p, n) ((void)(p), (void)(n))
#define POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace engine {

namespace {

constexpr int CLASSES = 8;
// Requests of 0 to 127 bytes are pooled. A request for 128 goes to the system heap, although a
// block of class 7 could hold it.
constexpr int SMALL_LIMIT = 128;
constexpr int BLOCKS_PER_CHUNK = 256;
constexpr uint32_t FREE_TAG = 0x48425200;   // "HBR" + class
constexpr uint32_t USED_TAG = 0x48425300;   // "HBS" + class
constexpr size_t RESERVE_SIZE = 0x80000;
// Each block has a 16-byte prefix whose last word is the header, so payloads stay 16-byte
// aligned on x86-64: the stride of class k is 16 (k + 1) + 16.
constexpr size_t PREFIX = 16;

size_t PayloadSize(int k) { return 16u * static_cast<size_t>(k + 1); }
size_t Stride(int k) { return PayloadSize(k) + PREFIX; }
size_t ChunkBytes(int k) { return Stride(k) * BLOCKS_PER_CHUNK; }

// The header is the 4 bytes just before the payload. Only pointers known to lie in a chunk have
// one.
uint32_t &HeaderOf(void *p) { return *reinterpret_cast<uint32_t *>(static_cast<char *>(p) - 4); }

void *SystemAllocate(size_t n) { return std::malloc(n); }  // 16-byte aligned on x86-64
void *SystemReallocate(void *p, size_t n) { return std::realloc(p, n); }
void SystemRelease(void *p) { std::free(p); }
const SystemHeap DEFAULT_HEAP = {SystemAllocate, SystemReallocate, SystemRelease};

// freeCapacity[k] equals the number of blocks of class k in all chunks, so pushing a freed block
// can never overrun its stack. A chunkCount of 0 means that the pools are not set up yet.
struct Allocator {
    const SystemHeap *heap = &DEFAULT_HEAP;
    uint32_t freeCount[CLASSES] = {};
    uint32_t freeCapacity[CLASSES] = {};
    void **freeStack[CLASSES] = {};
    uintptr_t *chunkBases = nullptr;
    uint32_t *chunkSizes = nullptr;
    uint32_t chunkCount = 0;
    uint32_t chunkCapacity = 0;
    void *reserve = nullptr;
    bool lowMemory = false;
    LowMemoryHandlers handlers;
    OutOfMemoryHook oomHook = nullptr;
    std::thread::id owner;
    bool ownerSet = false;
};

// A function-local static is built on first use, so allocations made by other static initialisers
// find it ready.
Allocator &State() {
    static Allocator state;
    return state;
}

// The first thread to allocate or free becomes the owner for good; a call from another one aborts,
// because nothing here is locked.
void CheckThread(Allocator &a) {
    const std::thread::id me = std::this_thread::get_id();
    if (!a.ownerSet) {
        a.owner = me;
        a.ownerSet = true;
    } else if (a.owner != me) {
        std::fprintf(stderr, "engine allocator used from a second thread\n");
        std::abort();
    }
}

// The number tells which request failed: 1 a chunk, 2 a free stack, 3 and 4 the chunk tables, 5 a
// direct or negative request, 6 a resize of a pool pointer that is not live, 7 a system resize.
// The hook runs first; if it returns, the normal report and exit follow.
[[noreturn]] void OutOfMemory(int number) {
    Allocator &a = State();
    platform::DebugOutput(number <= 5 ? "Out of memory #%d\n" : "Out of memory #%d", number);
    if (a.oomHook) a.oomHook(number);
    const std::string text = "Not enough memory at " + std::to_string(number);
    if (platform::HasCurrent()) platform::Current().ShowMessageBox(text, "Error");
    else std::fprintf(stderr, "[Error] %s\n", text.c_str());
    std::exit(0);
}

// A system request with the single retry after the reserve was given back.
void *SystemRequest(size_t n, int failNumber) {
    Allocator &a = State();
    void *p = a.heap->allocate(n);
    if (!p) {
        ReleaseReserve();
        p = a.heap->allocate(n);
    }
    if (!p) OutOfMemory(failNumber);
    return p;
}

// A failed reallocate leaves the old block intact, which is why the same pointer can be passed
// again for the retry.
void *SystemResize(void *old, size_t n, int failNumber) {
    Allocator &a = State();
    void *p = a.heap->reallocate(old, n);
    if (!p) {
        ReleaseReserve();
        p = a.heap->reallocate(old, n);
    }
    if (!p) OutOfMemory(failNumber);
    return p;
}

// Lays out one chunk of class k and pushes its blocks in address order (the highest
// address ends on top, so it is handed out first).
void FillChunk(Allocator &a, int k, char *base) {
    for (int i = 0; i < BLOCKS_PER_CHUNK; ++i) {
        // For class 0 the stride is 32, so payloads lie at base + 16, base + 48 and so on up to
        // base + 8176, with the first header at base + 12.
        char *user = base + static_cast<size_t>(i) * Stride(k) + PREFIX;
        HeaderOf(user) = FREE_TAG + static_cast<uint32_t>(k);
        POOL_POISON(user, PayloadSize(k));
        a.freeStack[k][a.freeCount[k]++] = user;
    }
}

void RecordChunk(Allocator &a, int k, char *base) {
    a.chunkBases[a.chunkCount] = reinterpret_cast<uintptr_t>(base);
    a.chunkSizes[a.chunkCount] = static_cast<uint32_t>(ChunkBytes(k));
    ++a.chunkCount;
}

void InitialisePools(Allocator &a) {
    if (platform::HasCurrent()) platform::DebugOutput("Free memory: %u\n", platform::Current().AvailablePhysicalMemory());
    a.chunkCapacity = 128;
    // Both tables must exist before the loop, because RecordChunk writes to them for each class.
    a.chunkBases = static_cast<uintptr_t *>(SystemRequest(sizeof(uintptr_t) * a.chunkCapacity, 3));
    a.chunkSizes = static_cast<uint32_t *>(SystemRequest(sizeof(uint32_t) * a.chunkCapacity, 4));
    for (int k = 0; k < CLASSES; ++k) {
        char *base = static_cast<char *>(SystemRequest(ChunkBytes(k), 1));
        a.freeStack[k] = static_cast<void **>(SystemRequest(sizeof(void *) * BLOCKS_PER_CHUNK, 2));
        a.freeCapacity[k] = BLOCKS_PER_CHUNK;
        a.freeCount[k] = 0;
        FillChunk(a, k, base);
        RecordChunk(a, k, base);
    }
}

void GrowClass(Allocator &a, int k) {
    if (a.chunkCount == 0) {
        InitialisePools(a);
        return;
    }
    char *base = static_cast<char *>(SystemRequest(ChunkBytes(k), 1));
    const uint32_t capacity = a.freeCapacity[k] + BLOCKS_PER_CHUNK;
    // The stack is enlarged before FillChunk pushes 256 more pointers onto it.
    a.freeStack[k] = static_cast<void **>(SystemResize(a.freeStack[k], sizeof(void *) * capacity, 2));
    a.freeCapacity[k] = capacity;
    FillChunk(a, k, base);
    // The tables grow one entry early, at 127 chunks of 128, and always before RecordChunk writes.
    // The new capacity is stored only once both tables have been resized.
    if (a.chunkCount >= a.chunkCapacity - 1) {
        const uint32_t grown = a.chunkCapacity + 128;
        a.chunkBases = static_cast<uintptr_t *>(SystemResize(a.chunkBases, sizeof(uintptr_t) * grown, 3));
        a.chunkSizes = static_cast<uint32_t *>(SystemResize(a.chunkSizes, sizeof(uint32_t) * grown, 4));
        a.chunkCapacity = grown;
    }
    RecordChunk(a, k, base);
}

// A linear search over the chunks, comparing addresses as integers. A chunk's range includes the
// block prefixes, and its end is exclusive.
bool InsideChunk(const Allocator &a, const void *p) {
    const uintptr_t addr = reinterpret_cast<uintptr_t>(p);
    for (uint32_t i = 0; i < a.chunkCount; ++i)
        if (addr >= a.chunkBases[i] && addr < a.chunkBases[i] + a.chunkSizes[i]) return true;
    return false;
}

// The class of a pool block whose header says "in use", or -1.
int UsedClass(void *p) {
    const uint32_t h = HeaderOf(p);
    if ((h & ~0xFFu) == USED_TAG && (h & 0xFF) < CLASSES) return static_cast<int>(h & 0xFF);
    return -1;
}

}  // namespace

// Sizes 0 to 16 give class 0, 17 gives class 1, 127 gives class 7; 128 and negative sizes give -1.
int SizeClassOf(int size) {
    if (size < 0 || size >= SMALL_LIMIT) return -1;
    return size == 0 ? 0 : (size - 1) / 16;
}

void *Allocate(int size) {
    Allocator &a = State();
    CheckThread(a);
    // A negative size is a caller's arithmetic gone wrong; it must not index the classes.
    if (size < 0) OutOfMemory(5);
    if (size < SMALL_LIMIT) {
        const int k = SizeClassOf(size);
        if (a.freeCount[k] == 0) GrowClass(a, k);
        // The block freed last is handed out first. A size of 0 also gets a real block of 16
        // bytes, never null.
        void *p = a.freeStack[k][--a.freeCount[k]];
        POOL_UNPOISON(p, PayloadSize(k));
        HeaderOf(p) = USED_TAG + static_cast<uint32_t>(k);
        return p;
    }
    void *p = a.heap->allocate(static_cast<size_t>(size));
    if (!p) {
        ReleaseReserve();
        p = a.heap->allocate(static_cast<size_t>(size));
    }
    if (!p) {
        platform::DebugOutput("Allocing %d bytes\n", size);
        OutOfMemory(5);
    }
    return p;
}

void Free(void *p) {
    if (!p) return;
    Allocator &a = State();
    CheckThread(a);
    // This test must come before the header is read: the bytes in front of a system block belong
    // to the system heap.
    if (a.chunkCount == 0 || !InsideChunk(a, p)) {
        a.heap->release(p);
        return;
    }
    const int k = UsedClass(p);
    // A free block (a second free) or a pointer into a block's middle is left alone: it was
    // never the system heap's to take.
    if (k < 0) return;
    // The free tag is what lets a second free of the same block be recognised and ignored.
    HeaderOf(p) = FREE_TAG + static_cast<uint32_t>(k);
    POOL_POISON(p, PayloadSize(k));
    a.freeStack[k][a.freeCount[k]++] = p;
}

// Null acts as Allocate, and size 0 frees the block and returns null, unlike Allocate(0). A pool
// block moves on every resize, even within its class.
void *Reallocate(void *p, int size) {
    if (!p) return Allocate(size);
    if (size == 0) {
        Free(p);
        return nullptr;
    }
    Allocator &a = State();
    CheckThread(a);
    if (size < 0) OutOfMemory(5);
    if (a.chunkCount != 0 && InsideChunk(a, p)) {
        const int k = UsedClass(p);
        // A pool pointer that is not a live block cannot be resized by anyone.
        if (k < 0) OutOfMemory(6);
        void *q = Allocate(size);
        // The size first asked for is not stored, so the whole payload counts as content: growing
        // a block of class 1 to 100 bytes copies 32. The copy must precede Free, which poisons the
        // old payload.
        const size_t keep = static_cast<size_t>(size) < PayloadSize(k) ? static_cast<size_t>(size) : PayloadSize(k);
        std::memcpy(q, p, keep);
        Free(p);
        return q;
    }
    // A system block stays in the system heap even when shrunk below 128 bytes; Free still finds
    // the right owner, since it goes by address and not by size.
    return SystemResize(p, static_cast<size_t>(size), 7);
}

// The first shortage costs only the 512 KiB reserve. The caches are purged here only if no reserve
// is held, so the caller's retry has a chance either way.
void ReleaseReserve() {
    Allocator &a = State();
    a.lowMemory = true;
    if (a.reserve) {
        a.heap->release(a.reserve);
        a.reserve = nullptr;
        return;
    }
    if (a.handlers.purgeSpriteDefs) a.handlers.purgeSpriteDefs();
    if (a.handlers.purgeImages) a.handlers.purgeImages();
}

void RestoreReserve() {
    Allocator &a = State();
    // Purging comes before the reserve is requested again, so that the freed memory can serve it.
    // The flag is cleared after the handlers, so a shortage during their work does not stay
    // flagged.
    if (a.lowMemory) {
        if (a.handlers.purgeSpriteDefs) a.handlers.purgeSpriteDefs();
        if (a.handlers.purgeImages) a.handlers.purgeImages();
        if (a.handlers.onLowMemory) a.handlers.onLowMemory();
        a.lowMemory = false;
    }
    // A refusal here is not fatal: the reserve stays null and the next call tries again.
    if (!a.reserve) a.reserve = a.heap->allocate(RESERVE_SIZE);
}

// Gives the reserve back without raising the low-memory flag or purging anything.
void FreeEmergencyReserve() {
    Allocator &a = State();
    if (a.reserve) a.heap->release(a.reserve);
    a.reserve = nullptr;
}

bool LowMemoryFlag() { return State().lowMemory; }
bool ReserveHeld() { return State().reserve != nullptr; }

void SetLowMemoryHandlers(const LowMemoryHandlers &handlers) { State().handlers = handlers; }
// The heap is kept by pointer and must outlive its use. Blocks are released through whichever heap
// is set at that time, so a change while system blocks are live hands them to the wrong one.
void SetSystemHeap(const SystemHeap *heap) { State().heap = heap ? heap : &DEFAULT_HEAP; }
void SetOutOfMemoryHook(OutOfMemoryHook hook) { State().oomHook = hook; }

// For each class, freeCapacity minus freeCount is the number of blocks in use.
PoolStats GetPoolStats() {
    const Allocator &a = State();
    PoolStats s{};
    for (int k = 0; k < CLASSES; ++k) {
        s.freeCount[k] = a.freeCount[k];
        s.freeCapacity[k] = a.freeCapacity[k];
    }
    s.chunkCount = a.chunkCount;
    s.chunkCapacity = a.chunkCapacity;
    return s;
}

// Gives -1 for null, for system blocks and for pool blocks that are currently free.
int PoolClassOfBlock(const void *p) {
    const Allocator &a = State();
    if (!p || a.chunkCount == 0 || !InsideChunk(a, p)) return -1;
    return UsedClass(const_cast<void *>(p));
}

}  // namespace engine
