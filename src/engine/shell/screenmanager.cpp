/*
 * Keeps the shell's current screen and the frame counter in file-level globals, and lets a manager
 * own a list of screens and move between them. SwitchTo sets the manager's own pointer and the
 * global together, because RenderFrame and ResetScreenTimers look only at the global. RenderFrame
 * draws, presents to the display if there is one, and only then clears the stacks' dirt.
 */
#include "engine/shell/screenmanager.h"

#include "engine/layers/display.h"
#include "engine/layers/layerstack.h"
#include "engine/core/textutil.h"
#include "platform/platform.h"

namespace engine {

namespace {
Screen *g_currentScreen = nullptr;
int32_t g_frameCounter = 0;
}  // namespace

Screen *CurrentScreen() { return g_currentScreen; }
void SetCurrentScreen(Screen *screen) { g_currentScreen = screen; }
int32_t FrameCounter() { return g_frameCounter; }
void SetFrameCounter(int32_t value) { g_frameCounter = value; }

ScreenManager::~ScreenManager() {
    // The global is cleared only when it points at one of this manager's own screens, and this
    // must come before Clear empties the list it is looked up in.
    if (g_currentScreen && screens_.IndexOf(g_currentScreen) >= 0) g_currentScreen = nullptr;
    screens_.Clear();
}

void ScreenManager::OnDeactivate() {}
void ScreenManager::OnActivate() {}
void ScreenManager::OnPowerSuspend() {}
void ScreenManager::OnPowerResume() {}

int ScreenManager::AddScreen(Screen *screen) {
    screens_.Add(screen);
    screen->SetManager(this);
    return 1;
}

Screen *ScreenManager::FindScreen(const char *name) const {
    for (Screen *screen : screens_)
        if (StrEqualNoCase(screen->Name(), name)) return screen;
    return nullptr;
}

int ScreenManager::SwitchTo(const char *name, int arg) {
    Screen *next = FindScreen(name);
    if (!next) return 0;
    if (current_) current_->Leave();
    current_ = next;
    // Set before Enter, so code run by Enter already gets the new screen from CurrentScreen(). The
    // timers are reset after Enter, so a slow Enter does not count as lag.
    g_currentScreen = next;
    next->Enter(arg);
    ResetScreenTimers();
    return 1;
}

void ScreenManager::ForgetCurrent() {
    if (g_currentScreen == current_) g_currentScreen = nullptr;
    current_ = nullptr;
}

void ScreenManager::Shutdown() {
    // Leave runs while the screen still exists; both pointers are null before Clear deletes the
    // screens.
    if (current_) current_->Leave();
    current_ = nullptr;
    g_currentScreen = nullptr;
    screens_.Clear();
}

void ResetScreenTimers() {
    if (!g_currentScreen) return;
    const uint32_t now = platform::Current().GetTickCount();
    g_currentScreen->nextA = now;
    g_currentScreen->nextB = now;
}

void RenderFrame() {
    // Held for the whole frame: it finishes on the screen it began with, even if Draw makes
    // another one current.
    Screen *screen = g_currentScreen;
    if (!screen) return;
    ++g_frameCounter;
    screen->Draw();

    DisplaySurface *display = screen->Display();
    SurfaceDesc target;
    uint16_t *pixels = nullptr;
    if (display) {
        target.bitsPerPixel = display->bitsPerPixel;
        target.xPitch = display->xPitch;
        target.yPitch = display->yPitch;
        DisplayGetBuffer(display, &pixels);
        target.clip = {0, 0, display->width, display->height};
    }
    target.pixels = reinterpret_cast<uint8_t *>(pixels);

    // Once every 200 frames the whole screen is redrawn, repairing anything the dirty
    // rectangles missed.
    if (!screen->noPeriodicRefresh && g_frameCounter % 200 == 0) {
        screen->Grid().MarkAll();
        if (LayerStack *first = screen->FirstStack()) first->InvalidateAll();
    }
    screen->DrawStacks(&target);
    if (display) DisplayPresent(display, &screen->Grid());
    screen->ClearStackDirt();
    screen->AfterPresent();
}

}  // namespace engine
