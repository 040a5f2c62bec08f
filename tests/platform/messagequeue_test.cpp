#include "platform/messagequeue.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <csignal>

#include "platform/platform.h"

using namespace platform;

TEST(MessageQueue, PostedMessagesComeOutInOrder) {
    MessageQueue q;
    q.Post(MSG_KEY_DOWN, 37, 1);
    q.Post(MSG_KEY_UP, 37, 2);
    Message m;
    ASSERT_TRUE(q.Front(m));
    EXPECT_EQ(m.message, MSG_KEY_DOWN);
    ASSERT_TRUE(q.Pop(m));
    EXPECT_EQ(m.lParam, 1);
    ASSERT_TRUE(q.Pop(m));
    EXPECT_EQ(m.message, MSG_KEY_UP);
    EXPECT_FALSE(q.Pop(m));
}

TEST(MessageQueue, ATimerFiresOncePerTurnAndDoesNotCatchUp) {
    MessageQueue q;
    q.SetTimer(275, 5, 1000);
    uint32_t wait = 0;
    ASSERT_TRUE(q.TimeToNextTimer(1000, wait));
    EXPECT_EQ(wait, 5u);
    EXPECT_EQ(q.PostDueTimers(1004), 0);
    EXPECT_EQ(q.PostDueTimers(1100), 1);  // 100 ms late: one message, not twenty
    EXPECT_EQ(q.PostDueTimers(1100), 0);
    ASSERT_TRUE(q.TimeToNextTimer(1100, wait));
    EXPECT_EQ(wait, 5u);
    Message m;
    ASSERT_TRUE(q.Pop(m));
    EXPECT_EQ(m.message, MSG_TIMER);
    EXPECT_EQ(m.wParam, 275u);
    q.KillTimer(275);
    EXPECT_FALSE(q.TimeToNextTimer(1100, wait));
}

TEST(Platform, GetMessageWaitsOnTheVirtualClockForTheEarliestTimer) {
    auto clock = std::make_unique<VirtualClock>(5000);
    VirtualClock *c = clock.get();
    Platform p(std::move(clock), CreateHeadlessVideo());
    p.SetTimer(2, 5000);
    p.SetTimer(3, 100);
    Message m;
    ASSERT_TRUE(p.GetMessage(m));
    EXPECT_EQ(m.wParam, 3u);
    EXPECT_EQ(c->Now(), 5100u);
    c->At(5150, [&p] { p.PostMessage(MSG_CLOSE); });
    ASSERT_TRUE(p.GetMessage(m));
    EXPECT_EQ(m.message, MSG_CLOSE);  // input ends the wait before the next timer
    EXPECT_EQ(c->Now(), 5150u);
    p.PostQuitMessage(0);
    EXPECT_FALSE(p.GetMessage(m));
}

TEST(Platform, MemoryFigureIsCappedTo32Bits) {
    Platform p(std::make_unique<VirtualClock>(), CreateHeadlessVideo());
    p.memoryQuery = [] { return uint64_t(6) << 32; };
    EXPECT_EQ(p.AvailablePhysicalMemory(), 0xFFFFFFFFu);
    p.memoryQuery = [] { return uint64_t(12345); };
    EXPECT_EQ(p.AvailablePhysicalMemory(), 12345u);
    EXPECT_GT(ReadAvailableMemory(), 0u);
}

TEST(Platform, TheInstanceLockAdmitsOneHolder) {
    const std::string folder = ::testing::TempDir();
    Platform a(std::make_unique<VirtualClock>(), CreateHeadlessVideo());
    Platform b(std::make_unique<VirtualClock>(), CreateHeadlessVideo());
    a.lockFolder = b.lockFolder = folder;
    EXPECT_TRUE(a.AcquireInstanceLock("lock-test"));
    EXPECT_FALSE(b.AcquireInstanceLock("lock-test"));
    a.ReleaseInstanceLock();
    EXPECT_TRUE(b.AcquireInstanceLock("lock-test"));
}

// SIGINT and SIGTERM reach a headless program as one close message each, as a window's close
// button would; raised in this process, they must not end it.
TEST(Platform, HeadlessSignalsBecomeOneCloseMessageEach) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        Platform p(std::make_unique<VirtualClock>(), CreateHeadlessVideo());
        std::raise(signal);
        Message m;
        ASSERT_TRUE(p.PeekMessage(m));
        EXPECT_EQ(m.message, MSG_CLOSE);
        ASSERT_TRUE(p.Queue().Pop(m));
        EXPECT_FALSE(p.PeekMessage(m));
    }
}

// Before its window is open (or when none can be had) the windowed program reads SDL's quit
// request too: a signal during start-up is not lost. The audio starts SDL's events here.
TEST(Platform, ASignalBeforeTheWindowOpensIsOneCloseMessage) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0);
    {
        Platform p(std::make_unique<VirtualClock>(), CreateSdlVideo());
        std::raise(SIGTERM);
        Message m;
        ASSERT_TRUE(p.PeekMessage(m));
        EXPECT_EQ(m.message, MSG_CLOSE);
        ASSERT_TRUE(p.Queue().Pop(m));
        EXPECT_FALSE(p.PeekMessage(m));
    }
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}
