/*
 * Runs the shell's whole message loop on a headless platform, with posted messages and a virtual
 * clock in place of a user. A test schedules callbacks at times counted from the start and then
 * calls Run; expectations inside the callbacks see the program in mid-run, those after Run see the
 * outcome. The hooks CreateGame and DestroyGame build and free a game of two recording screens,
 * whose calls land in g_log in order. The log and the hook settings are globals, so SetUp puts
 * them back before each test.
 */
#include "engine/shell/shell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/layers/display.h"
#include "engine/shell/engine.h"
#include "engine/files/filemanager.h"
#include "engine/layers/layer.h"
#include "engine/layers/layerstack.h"
#include "engine/core/memory.h"
#include "engine/shell/screen.h"
#include "engine/shell/screenmanager.h"
#include "platform/messages.h"
#include "platform/platform.h"
#include "support/recordingscreen.h"

using namespace engine;
using platform::VirtualClock;
using testsupport::RecordingManager;
using testsupport::RecordingScreen;

namespace {

// Everything the shell does to the game, in order.
std::vector<std::string> g_log;
void Log(const std::string &s) { g_log.push_back(s); }

struct Game {
    DisplaySurface display;
    RecordingManager manager{g_log};
    RecordingScreen *first = nullptr;
    RecordingScreen *second = nullptr;
};
Game *g_game = nullptr;
// Tick periods in milliseconds for the first screen. CreateGame reads them when it builds that
// screen, so a test must change them before Run.
uint32_t g_periodA = 100, g_periodB = 100;
int g_createResult = 1;
int g_creates = 0;

// Opens the display before the screens are built on it and adds both screens before SwitchTo looks
// one up by name. The game is built even when the result is 0, so a test of the failing start has
// to free it. The 7 passed to SwitchTo comes back in the log as One.Enter7.
int CreateGame() {
    ++g_creates;
    Log(EngineFileManager() ? "create" : "create without a file manager");
    g_game = new Game();
    DisplayOpen(&g_game->display, 1, 480, 640);
    g_game->first = new RecordingScreen(&g_game->display, "One", g_log, g_periodA, g_periodB);
    g_game->second = new RecordingScreen(&g_game->display, "Two", g_log);
    g_game->manager.AddScreen(g_game->first);
    g_game->manager.AddScreen(g_game->second);
    g_game->manager.SwitchTo("One", 7);
    return g_createResult;
}

// Logs before it shuts the manager down, so the current screen's leave entry follows "destroy".
// The entry also shows whether the engine's file manager is still there while the game is torn
// down.
int DestroyGame() {
    Log(EngineFileManager() ? "destroy" : "destroy without a file manager");
    g_game->manager.Shutdown();
    DisplayClose(&g_game->display);
    delete g_game;
    g_game = nullptr;
    return 1;
}

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_log.clear();
        g_periodA = g_periodB = 100;
        g_createResult = 1;
        g_creates = 0;
        auto clock = std::make_unique<VirtualClock>();
        clock_ = clock.get();
        platform_ = std::make_unique<platform::Platform>(std::move(clock), platform::CreateHeadlessVideo());
        platform_->useInstanceLock = false;
        // 64 MB, well above the 6 MB the start-up check asks for; tests of that check put in a
        // smaller figure.
        platform_->memoryQuery = [] { return uint64_t(64) << 20; };
        platform_->messageBoxHook = [this](const std::string &text, const std::string &) { boxes_.push_back(text); };
        SetGameHooks({CreateGame, DestroyGame, nullptr});
        start_ = clock_->Now();
    }
    void TearDown() override { SetGameHooks({}); }

    // Time since the program started, for scheduling.
    uint32_t T(uint32_t ms) const { return start_ + ms; }
    // Puts the message in the queue; the shell handles it after the calling callback has returned,
    // so its effects are checked in a later callback or after Run.
    void Post(uint32_t msg, uintptr_t w = 0, intptr_t l = 0) { platform_->PostMessage(msg, w, l); }
    void CloseAt(uint32_t ms) {
        clock_->At(T(ms), [this] { Post(platform::MSG_CLOSE); });
    }
    int Run() { return WinMainBody(*platform_); }
    size_t Count(const std::string &entry) const { return std::count(g_log.begin(), g_log.end(), entry); }

    VirtualClock *clock_ = nullptr;
    std::unique_ptr<platform::Platform> platform_;
    std::vector<std::string> boxes_;
    uint32_t start_ = 0;
};

}  // namespace

TEST_F(ShellTest, StartsTheEngineOnTheFirstStartTimerAndShutsDownOnceOnClose) {
    clock_->At(T(50), [this] { EXPECT_EQ(g_creates, 0); });  // the start timer fires after 100 ms
    clock_->At(T(1000), [this] {
        Post(platform::MSG_CLOSE);
        Post(platform::MSG_CLOSE);  // a second close finds the window gone
    });
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(g_creates, 1);
    EXPECT_EQ(Shell().engineStarts, 1);
    EXPECT_EQ(Shell().engineShutdowns, 1);
    EXPECT_EQ(Count("destroy"), 1u);
    EXPECT_EQ(g_log.front(), "create");
    EXPECT_EQ(g_log[1], "One.Enter7");
    EXPECT_EQ(g_log.back(), "One.Leave");
    EXPECT_EQ(CurrentScreen(), nullptr);
    EXPECT_EQ(EngineFileManager(), nullptr);  // gone with the engine
}

TEST_F(ShellTest, AStallGivesOneTickOfEachAndOneFrame) {
    size_t mark = 0;
    clock_->At(T(1000), [&] {
        // With both periods at 100 ms, 3000 ms leave about 30 ticks of each kind overdue; the
        // shell must drop them instead of catching up.
        clock_->Jump(3000);
        mark = g_log.size();
    });
    clock_->At(T(1000 + 3000 + 3), [&] {
        // The first pass after the stall: exactly one tick A, one tick B and one frame.
        std::vector<std::string> after(g_log.begin() + mark, g_log.end());
        EXPECT_EQ(after, (std::vector<std::string>{"A", "B", "F"}));
    });
    CloseAt(5000);
    Run();
}

TEST_F(ShellTest, NoTickNoFrame) {
    CloseAt(2000);
    Run();
    // Every frame follows at least one tick of its own pass.
    bool tickSinceFrame = false;
    int frames = 0;
    for (const std::string &e : g_log) {
        if (e == "A" || e == "B") tickSinceFrame = true;
        if (e == "F") {
            EXPECT_TRUE(tickSinceFrame);
            tickSinceFrame = false;
            ++frames;
        }
    }
    EXPECT_GT(frames, 10);
    EXPECT_LT(frames, 25);  // one frame per 100 ms pass with ticks, not one per 5 ms pass
}

TEST_F(ShellTest, PeriodsHoldOverASimulatedMinute) {
    g_periodA = 20;
    g_periodB = 100;
    int ticksA = 0, ticksB = 0;
    // Counting starts at 1000 ms, once the start-up is over, and runs for 60000 ms: 60000 / 20 =
    // 3000 ticks A and 60000 / 100 = 600 ticks B. The tolerance of one covers a tick that falls on
    // either edge, while a drift in the timing would build up to more.
    clock_->At(T(1000), [&] {
        ticksA = g_game->first->ticksA;
        ticksB = g_game->first->ticksB;
    });
    clock_->At(T(61000), [&] {
        EXPECT_NEAR(g_game->first->ticksA - ticksA, 3000, 1);
        EXPECT_NEAR(g_game->first->ticksB - ticksB, 600, 1);
        Post(platform::MSG_CLOSE);
    });
    Run();
}

TEST_F(ShellTest, ASwitchInsideATickHandsTheRestToTheNewScreen) {
    clock_->At(T(500), [&] {
        g_game->first->onTickA = [] {
            g_game->manager.SwitchTo("Two", 3);
            g_game->first->onTickA = nullptr;
        };
    });
    CloseAt(1500);
    Run();
    const auto leave = std::find(g_log.begin(), g_log.end(), "One.Leave");
    ASSERT_NE(leave, g_log.end());
    EXPECT_EQ(*(leave + 1), "Two.Enter3");
    // The pass ends with a frame; the new screen's ticks are due at once and run next pass.
    EXPECT_EQ(*(leave + 2), "F");
    EXPECT_EQ(*(leave + 3), "A");
}

TEST_F(ShellTest, SwitchingToTheCurrentScreenLeavesAndEntersAgainAndUnknownNamesChangeNothing) {
    clock_->At(T(300), [&] {
        // Screen names match in any letter case. SwitchTo returns 1 for a name it finds, even that
        // of the current screen, and 0 for one it does not.
        EXPECT_EQ(g_game->manager.SwitchTo("one", 1), 1);
        EXPECT_EQ(g_game->manager.SwitchTo("Nowhere", 1), 0);
        EXPECT_EQ(CurrentScreen(), g_game->first);
        Post(platform::MSG_CLOSE);
    });
    Run();
    const auto first = std::find(g_log.begin(), g_log.end(), "One.Leave");
    ASSERT_NE(first, g_log.end());
    EXPECT_EQ(*(first + 1), "One.Enter1");
    EXPECT_EQ(Count("One.Leave"), 2u);  // once for the switch, once at shut-down
}

TEST_F(ShellTest, KeysReachTheScreenWithTheirIdsAndBits) {
    clock_->At(T(300), [&] {
        Post(platform::MSG_KEY_DOWN, 37);
        Post(platform::MSG_KEY_DOWN, 65);   // id 65: beyond the key bits, still delivered
        Post(platform::MSG_KEY_DOWN, 132);  // dropped
    });
    clock_->At(T(310), [&] {
        EXPECT_EQ(g_game->first->keyBits, 1u);
        Post(platform::MSG_KEY_UP, 37);
    });
    clock_->At(T(320), [&] {
        EXPECT_EQ(g_game->first->keyBits, 0u);
        Post(platform::MSG_CLOSE);
    });
    Run();
    // The entries read event, id and key code: 1 is a key going down, 2 one coming up, and code 37
    // has id 0, hence bit 0 above.
    EXPECT_EQ(Count("key 1 0 37"), 1u);
    EXPECT_EQ(Count("key 1 65 65"), 1u);
    EXPECT_EQ(Count("key 2 0 37"), 1u);
    for (const std::string &e : g_log) EXPECT_EQ(e.find("132"), std::string::npos);
}

TEST_F(ShellTest, StylusEventsArriveInBackBufferCoordinates) {
    clock_->At(T(300), [&] {
        Post(platform::MSG_MOUSE_MOVE, 0, platform::PackPoint(10, 20));  // no press needed
        Post(platform::MSG_LBUTTON_DOWN, 0, platform::PackPoint(100, 200));
        Post(platform::MSG_MOUSE_MOVE, 0, platform::PackPoint(-5, -30));  // captured, left of and above
        Post(platform::MSG_LBUTTON_UP, 0, platform::PackPoint(600, 900));
        Post(platform::MSG_CLOSE);
    });
    Run();
    // The first number is the event: 3 for a move, 4 for pressing and 5 for lifting. Points
    // outside are pulled to the nearest edge of the 480 x 640 buffer, so (-5, -30) becomes (0, 0)
    // and (600, 900) becomes (479, 639).
    EXPECT_EQ(Count("stylus 3 10 20"), 1u);
    EXPECT_EQ(Count("stylus 4 100 200"), 1u);
    EXPECT_EQ(Count("stylus 3 0 0"), 1u);
    EXPECT_EQ(Count("stylus 5 479 639"), 1u);
}

TEST_F(ShellTest, LosingTheFocusStopsTicksAndRegainingItResumesOnce) {
    int ticksAtLoss = 0;
    clock_->At(T(500), [&] { Post(platform::MSG_KILL_FOCUS); });
    clock_->At(T(510), [&] { ticksAtLoss = g_game->first->ticksA + g_game->first->ticksB; });
    clock_->At(T(1500), [&] {
        EXPECT_EQ(g_game->first->ticksA + g_game->first->ticksB, ticksAtLoss);
        Post(platform::MSG_SET_FOCUS);
        Post(platform::MSG_SET_FOCUS);
    });
    clock_->At(T(2000), [&] {
        EXPECT_GT(g_game->first->ticksA + g_game->first->ticksB, ticksAtLoss);
        Post(platform::MSG_CLOSE);
    });
    Run();
    EXPECT_EQ(Count("deactivate"), 1u);
    EXPECT_EQ(Count("activate"), 1u);
}

TEST_F(ShellTest, TheStartTimerWaitsForTheFocus) {
    // Queued before the loop starts, so the shell has lost the focus by the time the 100 ms start
    // timer is due.
    Post(platform::MSG_KILL_FOCUS);
    clock_->At(T(450), [&] {
        EXPECT_EQ(g_creates, 0);
        Post(platform::MSG_SET_FOCUS);
    });
    clock_->At(T(700), [&] {
        EXPECT_EQ(g_creates, 1);
        Post(platform::MSG_CLOSE);
    });
    Run();
}

TEST_F(ShellTest, PowerMessagesReachTheManager) {
    clock_->At(T(300), [&] {
        Post(platform::MSG_POWER_SUSPEND, 0x200000);
        Post(platform::MSG_POWER_RESUME);
        Post(platform::MSG_CLOSE);
    });
    Run();
    EXPECT_EQ(Count("suspend"), 1u);
    EXPECT_EQ(Count("resume"), 1u);
}

TEST_F(ShellTest, PcCommandOneRestartsInProcess) {
    // 0x10001 has to act as command 1, so its upper bits must not change which command is meant.
    clock_->At(T(400), [&] { Post(platform::MSG_PC_COMMAND, 0x10001); });
    clock_->At(T(2000), [&] {
        EXPECT_EQ(Shell().startupPasses, 2);
        EXPECT_EQ(g_creates, 2);
        // Command 3 ends the program, so no close message is needed. The second shut-down counted
        // below is this one; the first belongs to the restart.
        Post(platform::MSG_PC_COMMAND, 3);
    });
    Run();
    EXPECT_EQ(Shell().engineShutdowns, 2);
    EXPECT_EQ(Count("destroy"), 2u);
}

TEST_F(ShellTest, UnsupportedPcCommandsAreReported) {
    clock_->At(T(300), [&] {
        Post(platform::MSG_PC_COMMAND, 5);
        Post(platform::MSG_PC_COMMAND, 9);
        Post(platform::MSG_CLOSE);
    });
    Run();
    EXPECT_EQ(boxes_, std::vector<std::string>{"Unsupported PC command!"});
}

TEST_F(ShellTest, ACreateHookThatFailsEndsTheProgramWithoutAShutdown) {
    g_createResult = 0;
    Run();
    EXPECT_EQ(g_creates, 1);
    EXPECT_EQ(Shell().engineShutdowns, 0);
    EXPECT_EQ(Count("destroy"), 0u);
    // The shell does not call the destroy hook after a failed start, so the test calls it to free
    // the game and clear g_game.
    DestroyGame();  // the engine objects were left in place
}

TEST_F(ShellTest, StartUpChecksRefuseLandscapeAndLowMemory) {
    platform_->screenWidth = 640;
    platform_->screenHeight = 480;
    Run();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].rfind("This application can only run in Portrait mode", 0), 0u);
    EXPECT_EQ(g_creates, 0);

    platform_->screenWidth = 480;
    platform_->screenHeight = 640;
    // 0x5FFFFF is 6291455, one byte short of 6 MB (6291456), so the check has to refuse right at
    // the edge.
    platform_->memoryQuery = [] { return uint64_t(0x5FFFFF); };
    Run();
    ASSERT_EQ(boxes_.size(), 2u);
    EXPECT_EQ(boxes_[1].rfind("You need at least 6 MB of free RAM", 0), 0u);
    EXPECT_EQ(g_creates, 0);
}

TEST(StylusToScreen, ScalesTurnsAndClamps) {
    DisplaySurface d;
    DisplayOpen(&d, 1, 480, 640);
    // Each row is an input point and the point expected. Read as signed 16-bit numbers 0xFFFF is
    // -1 and 0xFFF0 is -16, so both clamp to 0; 480 and 700 clamp to the last column 479 and the
    // last row 639.
    const struct { int x, y, ex, ey; } cases[] = {
        {10, 20, 10, 20}, {0xFFFF, 0xFFF0, 0, 0}, {479, 639, 479, 639}, {480, 700, 479, 639}};
    for (const auto &c : cases) {
        int x = c.x, y = c.y;
        StylusToScreen(&x, &y);
        EXPECT_EQ(x, c.ex);
        EXPECT_EQ(y, c.ey);
    }
    DisplayClose(&d);
}
// Paths of the window procedure that redraw: paint, erase background, regained focus.
namespace {

// Fills the clip rectangle with one colour and adds up the pixels it wrote. The colour on the
// device shows what was presented, while the count shows whether the layer was drawn again for it
// or the back buffer was simply copied.
class FillLayer : public Layer {
public:
    explicit FillLayer(uint16_t colour) : colour_(colour) {}
    void Draw(const SurfaceDesc &target) override {
        for (int y = target.clip.top; y < target.clip.bottom; ++y)
            for (int x = target.clip.left; x < target.clip.right; ++x) *target.PixelAt(x, y) = colour_;
        drawn += static_cast<long>(target.clip.Width()) * target.clip.Height();
    }
    long drawn = 0;

private:
    uint16_t colour_;
};

}  // namespace

class ShellRedrawTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Every 200th frame redraws the whole screen by itself; starting at 1 keeps that frame out
        // of these short runs, where it would spoil the pixel counts.
        SetFrameCounter(1);
        // The game is created by the 100 ms start timer, so the layer can go in only after that;
        // 200 ms is also well before the tests take their first step at 500.
        clock_->At(T(200), [this] {
            layer_ = new FillLayer(0x07E0);
            layer_->flags = LAYER_STACK_SIZED;
            g_game->first->CreateFullStack()->AddLayer(layer_, 0);
        });
    }
    // Spoils the device pixels but not the back buffer, so the layer's colour comes back only
    // where the shell presents again.
    void Scribble() {
        uint16_t *d = platform_->Device().Pixels();
        std::fill(d, d + 480 * 640, uint16_t(0xFFFF));
    }
    long DevicePixelsOf(uint16_t colour) const {
        const uint16_t *d = platform_->Device().Pixels();
        return std::count(d, d + 480 * 640, colour);
    }
    FillLayer *layer_ = nullptr;
};

TEST_F(ShellRedrawTest, PaintRedrawsTheFirstStackAndPresentsEverything) {
    long before = 0;
    clock_->At(T(500), [&] {
        EXPECT_EQ(DevicePixelsOf(0x07E0), 480 * 640);
        Scribble();
        before = layer_->drawn;
        Post(platform::MSG_PAINT);
    });
    clock_->At(T(700), [&] {
        EXPECT_EQ(DevicePixelsOf(0x07E0), 480 * 640);
        // 480 * 640 = 307200 pixels, which is exactly one full draw; a second draw for the same
        // message would give 614400.
        EXPECT_EQ(layer_->drawn - before, 480 * 640);
        Post(platform::MSG_CLOSE);
    });
    Run();
}

TEST_F(ShellRedrawTest, EraseBackgroundPresentsTheWholeBackBufferWithoutRedrawing) {
    long before = 0;
    clock_->At(T(500), [&] {
        Scribble();
        before = layer_->drawn;
        Post(platform::MSG_ERASE_BACKGROUND);
    });
    clock_->At(T(700), [&] {
        EXPECT_EQ(DevicePixelsOf(0x07E0), 480 * 640);
        EXPECT_EQ(layer_->drawn, before);
        Post(platform::MSG_CLOSE);
    });
    Run();
}

TEST_F(ShellRedrawTest, RegainingTheFocusRedrawsTheWholeFirstStack) {
    long before = 0;
    clock_->At(T(500), [&] { Post(platform::MSG_KILL_FOCUS); });
    clock_->At(T(800), [&] {
        Scribble();
        before = layer_->drawn;
        Post(platform::MSG_SET_FOCUS);
    });
    clock_->At(T(1000), [&] {
        EXPECT_EQ(DevicePixelsOf(0x07E0), 480 * 640);
        EXPECT_EQ(layer_->drawn - before, 480 * 640);
        Post(platform::MSG_CLOSE);
    });
    Run();
}

TEST_F(ShellTest, PaintWithoutAStackPaintsBlack) {
    clock_->At(T(500), [&] {
        uint16_t *d = platform_->Device().Pixels();
        std::fill(d, d + 480 * 640, uint16_t(0xFFFF));
        Post(platform::MSG_PAINT);
    });
    clock_->At(T(510), [&] {
        const uint16_t *d = platform_->Device().Pixels();
        EXPECT_EQ(std::count(d, d + 480 * 640, uint16_t(0)), 480 * 640);
        Post(platform::MSG_CLOSE);
    });
    Run();
}

TEST_F(ShellTest, ARestartRunsTheChecksAgain) {
    clock_->At(T(400), [&] {
        // 1 MB is under the 6 MB limit. The first start has already passed with 64 MB, so the
        // restart is the pass that is refused, and it ends Run without a close.
        platform_->memoryQuery = [] { return uint64_t(0x100000); };
        Post(platform::MSG_PC_COMMAND, 2);
    });
    Run();
    EXPECT_EQ(Shell().startupPasses, 2);
    EXPECT_EQ(g_creates, 1);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].rfind("You need at least 6 MB", 0), 0u);
}

TEST_F(ShellTest, AContinuousScreenIdlesBetweenMessagesAndAfterAHundredInARow) {
    int idles = 0;
    std::vector<int> idleAfterKey;  // how many keys had arrived at each idle frame
    int keys = 0;
    struct Continuous : RecordingScreen {
        using RecordingScreen::RecordingScreen;
        void IdleFrame() override { onIdle(); }
        int OnKey(int, int, int) override { return onKey(), 0; }
        std::function<void()> onIdle, onKey;
    };
    Continuous *screen = nullptr;
    clock_->At(T(300), [&] {
        screen = new Continuous(&g_game->display, "Idle", g_log);
        screen->onKey = [&] { ++keys; };
        screen->onIdle = [&] {
            ++idles;
            idleAfterKey.push_back(keys);
            // Dropping the flag needs all 150 keys and at least four idle frames, so the run shows
            // idle frames repeating on an empty queue before they stop.
            if (keys == 150 && idles >= 4) screen->continuous = 0;
        };
        g_game->manager.AddScreen(screen);
        g_game->manager.SwitchTo("Idle", 0);
        screen->continuous = 1;
        for (int i = 0; i < 150; ++i) Post(platform::MSG_KEY_DOWN, 37);
    });
    CloseAt(1000);
    Run();
    // 101 messages peeked in a row, then an idle frame with messages still waiting; once the
    // queue is empty, idle frames until the screen drops the flag.
    ASSERT_GE(idleAfterKey.size(), 4u);
    // With 102 of the 150 keys handled, 48 are still queued. That is fewer than the limit for one
    // row, so they are all handled before the second idle frame.
    EXPECT_EQ(idleAfterKey[0], 102);
    EXPECT_EQ(idleAfterKey[1], 150);
}

TEST_F(ShellTest, TheNextMessageAfterTheReserveWasGivenBackTakesItAgain) {
    SetGameHooks({CreateGame, DestroyGame, [] { Log("low memory"); }});
    const struct { uint32_t message; uintptr_t wParam; std::string seen; } cases[] = {
        {platform::MSG_KEY_DOWN, 37, "key 1 0 37"},
        {platform::MSG_LBUTTON_DOWN, 0, "stylus 4 0 0"},
    };
    for (const auto &c : cases) {
        g_log.clear();
        // Counted from the present time and not from start_, because the second case runs after
        // the first has moved the clock on.
        clock_->At(clock_->Now() + 300, [&] {
            ReleaseReserve();  // what a failed system allocation does
            EXPECT_FALSE(ReserveHeld());
            Post(c.message, c.wParam, 0);
        });
        clock_->At(clock_->Now() + 310, [&] {
            EXPECT_TRUE(ReserveHeld());
            EXPECT_FALSE(LowMemoryFlag());
            Post(platform::MSG_CLOSE);
        });
        Run();
        const auto low = std::find(g_log.begin(), g_log.end(), "low memory");
        ASSERT_NE(low, g_log.end()) << c.seen;
        EXPECT_EQ(*(low + 1), c.seen);
    }
}
