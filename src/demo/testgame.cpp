/*
 * Builds the demo game, switches between its screens and takes it down again. A single TestGame
 * object holds the display, the sound and the screen manager, and g_game and g_sound point into it
 * from CreateGame to DestroyGame. The test screen repaints its whole picture from fields that
 * ticks and input change. Its first tick after a drawn frame starts the sound. The table of demo
 * screens both creates the screens and sets the order in which SwitchToNextDemoScreen visits them.
 */
#include "demo/testgame.h"

#include <algorithm>

#include "engine/layers/display.h"
#include "engine/shell/screen.h"
#include "engine/shell/screenmanager.h"
#include "engine/sound/soundmanager.h"
#include "demo/demoscreen3d.h"
#include "demo/imagedemo.h"
#include "demo/menudemo.h"

namespace demo {

namespace {

using namespace engine;

// Keeps the top 5, 6 and 5 bits of the channels: (255, 200, 40) becomes 0xFE45.
constexpr uint16_t Rgb565(int r, int g, int b) {
    return static_cast<uint16_t>(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3));
}

SoundManager *g_sound = nullptr;  // the test game's sound while the game exists

// Opens the sound and starts the title song, once, after the first frame was shown: opening
// may wait up to two seconds for a busy device, and the window should not stay black meanwhile.
void StartSoundAfterFirstFrame();

class TestScreen final : public Screen {
public:
    explicit TestScreen(DisplaySurface *display) : Screen(display, "TEST") { periodA = 20; }

    void Enter(int) override {
        // Centres the square: 216 by 296 on a 480 by 640 display. The counters, the last tap and
        // the bar carry over from an earlier visit.
        state.squareX = Display()->width / 2 - SQUARE / 2;
        state.squareY = Display()->height / 2 - SQUARE / 2;
        Grid().MarkAll();
    }

    void TickA() override {
        // Asked on each tick, but the soundStarted flag turns the later calls into an immediate
        // return.
        if (state.frames > 0) StartSoundAfterFirstFrame();
        ++state.ticksA;
        // At height 640 the bar needs 160 ticks to come round. Near the bottom it is cut off by
        // the row loop in Draw and does not wrap to the top.
        bar_ = (bar_ + 4) % Display()->height;
        Grid().MarkAll();
    }
    void TickB() override { ++state.ticksB; }

    void Draw() override {
        ++state.frames;
        const DisplaySurface *d = Display();
        uint16_t *px = d->pixels;
        for (int y = 0; y < d->height; ++y) {
            const bool inBar = y >= bar_ && y < bar_ + BAR;
            // The gradient is scaled by the height, so at 640 rows green runs from 0 to 95 and
            // blue from 40 to 159, within a channel's range.
            const uint16_t row =
                inBar ? Rgb565(255, 200, 40) : Rgb565(0, (y * 96) / d->height, 40 + (y * 120) / d->height);
            std::fill(px + y * d->width, px + (y + 1) * d->width, row);
        }
        FillBox(state.squareX, state.squareY, SQUARE, SQUARE, Rgb565(80, 220, 255));
        // The start value -1 means no tap yet. Starting 4 pixels before the tap centres the 9
        // pixel box on it.
        if (state.lastTapX >= 0) FillBox(state.lastTapX - 4, state.lastTapY - 4, 9, 9, Rgb565(255, 60, 60));
    }

    int OnKey(int action, int keyId, int) override {
        if (action != KEY_DOWN) return 0;
        ++state.keysDown;
        if (keyId == KEY_ID_BACKSPACE) {
            SwitchToNextDemoScreen();
            return 1;
        }
        if (keyId == KEY_ID_ACTION && g_sound) state.lastEffect = g_sound->PlaySfx(u"sounds\\menus\\menuselect.wav", 256);
        const int step = 16;
        if (keyId == KEY_ID_LEFT) state.squareX -= step;
        if (keyId == KEY_ID_RIGHT) state.squareX += step;
        if (keyId == KEY_ID_UP) state.squareY -= step;
        if (keyId == KEY_ID_DOWN) state.squareY += step;
        // Clamped after the step: from 216, thirteen steps left reach 8, and the next would give
        // -8 but stops at 0.
        state.squareX = std::clamp(state.squareX, 0, Display()->width - SQUARE);
        state.squareY = std::clamp(state.squareY, 0, Display()->height - SQUARE);
        return 1;
    }

    int OnStylus(int action, int x, int y) override {
        // A move counts only after a press that this screen has seen, so hovering does not shift
        // the mark.
        if (action == STYLUS_DOWN || (action == STYLUS_MOVE && stylusDown_)) {
            state.lastTapX = x;
            state.lastTapY = y;
        }
        if (action == STYLUS_DOWN) stylusDown_ = true;
        if (action == STYLUS_UP) stylusDown_ = false;
        return 1;
    }

    TestGameState state;

private:
    static constexpr int SQUARE = 48;
    static constexpr int BAR = 24;

    // Cuts the box to the display, because a tap near an edge puts part of its mark outside: a tap
    // at x 2 starts the box at -2, which becomes 0.
    void FillBox(int x, int y, int w, int h, uint16_t color) {
        const DisplaySurface *d = Display();
        const int x0 = std::max(x, 0), y0 = std::max(y, 0);
        const int x1 = std::min(x + w, d->width), y1 = std::min(y + h, d->height);
        for (int yy = y0; yy < y1; ++yy)
            std::fill(d->pixels + yy * d->width + x0, d->pixels + yy * d->width + x1, color);
    }

    int bar_ = 0;
    bool stylusDown_ = false;
};

// Each demo screen: its name and how it is made. Add one line for a new one.
struct DemoScreenEntry {
    const char *name;
    Screen *(*make)(DisplaySurface *display);
};
// TEST must stay first, since current starts at 0 and CreateGame switches to that name. Each name
// must match the one the screen gives its Screen base, because switching goes by name.
const DemoScreenEntry DEMO_SCREENS[] = {
    {"TEST", [](DisplaySurface *d) -> Screen * { return new TestScreen(d); }},
    {"IMAGES", MakeImageDemoScreen},
    {"3D", MakeDemoScreen3D},
    {"MENUS", MakeMenuDemoScreen},
};

// Sound pauses while the window is out of focus and reopens after a power resume.
class TestManager final : public ScreenManager {
public:
    explicit TestManager(SoundManager *sound) : sound_(sound) {}
    void OnDeactivate() override { sound_->Pause(); }
    void OnActivate() override { sound_->Resume(); }
    void OnPowerResume() override { sound_->Reopen(); }

private:
    SoundManager *sound_;
};

// Members are destroyed in reverse order, so the manager goes before the sound it points to. Keep
// sound declared above manager.
struct TestGame {
    DisplaySurface display;
    SoundManager sound{platform::CreateSoundKit()};
    TestManager manager{&sound};
    TestScreen *screen = nullptr;
    size_t current = 0;
    bool soundStarted = false;
};

TestGame *g_game = nullptr;

void StartSoundAfterFirstFrame() {
    if (!g_game || g_game->soundStarted) return;
    // Set before the calls, so a setup that fails is not tried again on each tick.
    g_game->soundStarted = true;
    g_sound->Setup(2, 256, 256);
    g_sound->PlayMusic(u"music\\m2title.xm", 256);
}

}  // namespace

int CreateGame() {
    g_game = new TestGame();
    DisplayOpen(&g_game->display, 1, 480, 640);
    g_sound = &g_game->sound;
    for (const DemoScreenEntry &entry : DEMO_SCREENS) g_game->manager.AddScreen(entry.make(&g_game->display));
    // The cast holds because the TEST entry of the table makes a TestScreen; CurrentTestGame reads
    // its state through this pointer.
    g_game->screen = static_cast<TestScreen *>(g_game->manager.FindScreen("TEST"));
    g_game->manager.SwitchTo("TEST", 0);
    return 1;
}

int DestroyGame() {
    if (!g_game) return 0;
    // The manager shuts down while the display is still open, since the screens hold a pointer to
    // it. The object holding both is deleted last.
    g_game->manager.Shutdown();
    DisplayClose(&g_game->display);
    delete g_game;
    g_game = nullptr;
    g_sound = nullptr;
    return 1;
}

void OnLowMemory() {}

void SwitchToNextDemoScreen() {
    if (!g_game) return;
    // Wraps round to the test screen: with four entries, index 3 is followed by 0.
    g_game->current = (g_game->current + 1) % (sizeof(DEMO_SCREENS) / sizeof(DEMO_SCREENS[0]));
    g_game->manager.SwitchTo(DEMO_SCREENS[g_game->current].name, 0);
}

const TestGameState *CurrentTestGame() { return g_game ? &g_game->screen->state : nullptr; }

const SoundManager *CurrentTestSound() { return g_game ? &g_game->sound : nullptr; }

}  // namespace demo
