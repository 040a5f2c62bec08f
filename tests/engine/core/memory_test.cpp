/*
 * Tests the pooled allocator together with its fallback steps when the system heap runs dry. Small
 * requests come from size-class pools that grow by chunks, larger ones go straight to the system
 * heap, which the fixture replaces by one that fails on command. On failure the allocator gives up
 * its emergency reserve or purges caches before it retries, and calls the out-of-memory hook if
 * that does not help. Pools outlive a single test, so the tests compare statistics with a snapshot
 * taken beforehand instead of with absolute counts.
 */
#include "engine/core/memory.h"

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace engine;

namespace {

// A system heap that fails on command, to drive the reserve and the out-of-memory stops.
int g_failuresLeft = 0;
bool g_failAlways = false;
bool ShouldFail() {
    if (g_failAlways) return true;
    if (g_failuresLeft > 0) {
        --g_failuresLeft;
        return true;
    }
    return false;
}
void *FailingAllocate(size_t n) { return ShouldFail() ? nullptr : std::malloc(n); }
void *FailingReallocate(void *p, size_t n) { return ShouldFail() ? nullptr : std::realloc(p, n); }
void Release(void *p) { std::free(p); }
const SystemHeap FAILING_HEAP = {FailingAllocate, FailingReallocate, Release};

std::jmp_buf g_oomJump;
int g_oomNumber = 0;
// Leaves the allocator by a jump instead of returning into it. The target must be a setjmp in a
// test function that is still running, so each call expected to run out is guarded by its own
// setjmp.
void CatchOutOfMemory(int number) {
    g_oomNumber = number;
    std::longjmp(g_oomJump, 1);
}

int g_purgeOrder[3];
int g_purgeCount = 0;
// The three handlers log their number in call order. The modulo keeps a surplus call inside the
// array, while g_purgeCount still shows the true total.
void PurgeSprites() { g_purgeOrder[g_purgeCount++ % 3] = 1; }
void PurgeImages() { g_purgeOrder[g_purgeCount++ % 3] = 2; }
void LowMemoryHook() { g_purgeOrder[g_purgeCount++ % 3] = 3; }

class AllocatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetSystemHeap(&FAILING_HEAP);
        SetOutOfMemoryHook(CatchOutOfMemory);
        g_failuresLeft = 0;
        g_failAlways = false;
        g_oomNumber = 0;
        g_purgeCount = 0;
    }
    void TearDown() override {
        SetSystemHeap(nullptr);
        SetOutOfMemoryHook(nullptr);
        // Handlers are detached before the reserve is taken back, because RestoreReserve calls
        // them after a shortage.
        SetLowMemoryHandlers({});
        RestoreReserve();
    }
};

}  // namespace

TEST_F(AllocatorTest, RequestsFallIntoTheirSizeClasses) {
    // Classes are 16 bytes wide, so 17 bytes need class 1 and 113 need class 7. The last class
    // ends at 127: a request for 128 already goes to the system heap, shown as -1. A request for 0
    // bytes still gets a real block of class 0.
    const struct { int size, cls; } cases[] = {{0, 0}, {1, 0}, {16, 0}, {17, 1}, {112, 6}, {113, 7}, {127, 7}, {128, -1}};
    for (const auto &c : cases) {
        EXPECT_EQ(SizeClassOf(c.size), c.cls) << c.size;
        void *p = Allocate(c.size);
        EXPECT_EQ(PoolClassOfBlock(p), c.cls) << c.size;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u) << c.size;
        Free(p);
    }
}

TEST_F(AllocatorTest, HighestAddressComesFirstAndFreedBlocksComeBack) {
    void *a = Allocate(40);
    void *b = Allocate(40);
    EXPECT_GT(a, b);  // a fresh chunk hands out from its end
    Free(b);
    // The block just freed is handed out again while a is still in use.
    EXPECT_EQ(Allocate(40), b);
    Free(b);
    Free(a);
}

TEST_F(AllocatorTest, DoubleFreeOfAPoolBlockIsHarmless) {
    void *p = Allocate(8);
    const uint32_t before = GetPoolStats().freeCount[0];
    Free(p);
    Free(p);
    // If the second Free were counted, the block would be in the free list twice, and q and r
    // below would be the same memory for two owners.
    EXPECT_EQ(GetPoolStats().freeCount[0], before + 1);
    void *q = Allocate(8);
    void *r = Allocate(8);
    EXPECT_EQ(q, p);
    EXPECT_NE(r, p);
    Free(q);
    Free(r);
}

TEST_F(AllocatorTest, ManyLiveBlocksGrowAClassByChunks) {
    Free(Allocate(60));  // pools exist
    const PoolStats before = GetPoolStats();
    std::vector<void *> blocks;
    // 60 bytes belong to class 3. Using up every free block and asking for one more forces exactly
    // one new chunk of 256 blocks, of which 255 remain free.
    const uint32_t n = before.freeCount[3] + 1;  // one more than the class has free
    for (uint32_t i = 0; i < n; ++i) blocks.push_back(Allocate(60));
    const PoolStats after = GetPoolStats();
    EXPECT_EQ(after.chunkCount, before.chunkCount + 1);
    EXPECT_EQ(after.freeCapacity[3], before.freeCapacity[3] + 256);
    EXPECT_EQ(after.freeCount[3], 255u);
    for (void *p : blocks) Free(p);
    // Chunks stay with their class after their blocks are freed, so the free count ends 256 above
    // the snapshot.
    EXPECT_EQ(GetPoolStats().freeCount[3], before.freeCount[3] + 256);
}

TEST_F(AllocatorTest, ChunkArraysGrowBy128) {
    Free(Allocate(1));
    std::vector<void *> blocks;
    // Class 7 blocks until the chunk list has grown past its first capacity.
    const uint32_t startCapacity = GetPoolStats().chunkCapacity;
    while (GetPoolStats().chunkCapacity == startCapacity) blocks.push_back(Allocate(120));
    const PoolStats s = GetPoolStats();
    EXPECT_EQ(s.chunkCapacity, startCapacity + 128);
    EXPECT_EQ(s.chunkCount, startCapacity);  // grown when a chunk was added while capacity - 1 existed
    for (void *p : blocks) Free(p);
}

TEST_F(AllocatorTest, ReallocateMovesPoolBlocksAndKeepsTheirStart) {
    auto *p = static_cast<unsigned char *>(Allocate(20));
    // Values start at 1, so zeroed memory cannot pass for copied contents.
    for (int i = 0; i < 20; ++i) p[i] = static_cast<unsigned char>(i + 1);
    auto *grown = static_cast<unsigned char *>(Reallocate(p, 100));
    EXPECT_EQ(PoolClassOfBlock(grown), 6);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(grown[i], i + 1);
    // Shrinking keeps only the first 10 bytes, which is why the later checks on the larger blocks
    // stop there.
    auto *shrunk = static_cast<unsigned char *>(Reallocate(grown, 10));
    EXPECT_EQ(PoolClassOfBlock(shrunk), 0);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(shrunk[i], i + 1);
    auto *big = static_cast<unsigned char *>(Reallocate(shrunk, 4000));
    EXPECT_EQ(PoolClassOfBlock(big), -1);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(big[i], i + 1);
    // Both sizes are past the pools, so this step resizes a system-heap block.
    big = static_cast<unsigned char *>(Reallocate(big, 8000));
    EXPECT_EQ(big[9], 10);
    // Size 0 frees the block and returns null; a null block below makes the call a plain
    // allocation, with 40 bytes falling into class 2.
    EXPECT_EQ(Reallocate(big, 0), nullptr);
    void *fresh = Reallocate(nullptr, 40);
    EXPECT_EQ(PoolClassOfBlock(fresh), 2);
    Free(fresh);
}

TEST_F(AllocatorTest, AFailedAllocationGivesTheReserveBackAndTheShellTakesItAgain) {
    SetLowMemoryHandlers({PurgeSprites, PurgeImages, LowMemoryHook});
    RestoreReserve();
    ASSERT_TRUE(ReserveHeld());
    // Set after the reserve is in place, since taking the reserve could use up the planned
    // failure. The 1000 bytes go to the system heap, fail once, and succeed on the retry after the
    // reserve is released.
    g_failuresLeft = 1;
    void *p = Allocate(1000);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(ReserveHeld());
    EXPECT_TRUE(LowMemoryFlag());
    EXPECT_EQ(g_purgeCount, 0);  // the reserve was enough: no purge yet

    RestoreReserve();  // the next shell message
    EXPECT_TRUE(ReserveHeld());
    EXPECT_FALSE(LowMemoryFlag());
    ASSERT_EQ(g_purgeCount, 3);
    EXPECT_EQ(g_purgeOrder[0], 1);  // sprite definitions first
    EXPECT_EQ(g_purgeOrder[1], 2);  // then images
    EXPECT_EQ(g_purgeOrder[2], 3);  // then the game
    Free(p);
}

TEST_F(AllocatorTest, WithoutAReserveTheCachesArePurgedBeforeTheRetry) {
    SetLowMemoryHandlers({PurgeSprites, PurgeImages, LowMemoryHook});
    FreeEmergencyReserve();
    g_failuresLeft = 1;
    void *p = Allocate(500);
    // Only the two cache purges run inside the allocation; the third handler is called from
    // RestoreReserve.
    EXPECT_EQ(g_purgeCount, 2);
    EXPECT_EQ(g_purgeOrder[0], 1);
    EXPECT_EQ(g_purgeOrder[1], 2);
    Free(p);
}

TEST_F(AllocatorTest, RunningOutStopsWithTheNumberOfTheFailingStep) {
    g_failAlways = true;
    // The first return of setjmp is 0 and starts the allocation; the hook's jump returns 1, skips
    // it and continues with the check.
    if (setjmp(g_oomJump) == 0) Allocate(5000);
    EXPECT_EQ(g_oomNumber, 5);

    void *sys = nullptr;
    g_failAlways = false;
    // Assigned before the next setjmp and left unchanged until the jump, so sys still has a
    // defined value afterwards.
    sys = Allocate(300);
    g_failAlways = true;
    g_oomNumber = 0;
    if (setjmp(g_oomJump) == 0) Reallocate(sys, 600);
    EXPECT_EQ(g_oomNumber, 7);
    g_failAlways = false;
    // A failed resize leaves the old block valid, so it still has to be freed.
    Free(sys);

    g_oomNumber = 0;
    // The heap works again here; a negative size alone leads to the same stop as a failed
    // allocation.
    if (setjmp(g_oomJump) == 0) Allocate(-4);
    EXPECT_EQ(g_oomNumber, 5);
}

TEST_F(AllocatorTest, ResizingAFreedPoolBlockIsRefused) {
    void *p = Allocate(30);
    Free(p);
    if (setjmp(g_oomJump) == 0) Reallocate(p, 50);
    // A freed pool block is recognised by its state, and the stop has its own number, apart from 5
    // for allocating and 7 for resizing.
    EXPECT_EQ(g_oomNumber, 6);
}
