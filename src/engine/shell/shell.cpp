#include "engine/shell/shell.h"

#include <cstdio>

#include "engine/layers/display.h"
#include "engine/shell/engine.h"
#include "engine/files/filemanager.h"
#include "engine/input/hardwarekeys.h"
#include "engine/layers/layerstack.h"
#include "engine/core/memory.h"
#include "engine/shell/screen.h"
#include "engine/shell/screenmanager.h"
#include "platform/debugoutput.h"
#include "platform/messages.h"
#include "platform/platform.h"

namespace engine {

namespace {

using namespace platform;

ShellState g_shell;
Platform *g_platform = nullptr;

// The window system's repeated "make it full screen and focused". A desktop window keeps
// its place and size, and taking the focus every five seconds would only steal it.
void ReassertFullScreen() {}

// Display orientation: a desktop has none to change, which is the path of a device
// without the orientation call.
void SaveAndSetPortrait(int) {}
void RestoreOrientation() {}

// Power notifications do not exist here (the path of a device without them); the suspend
// and resume messages still reach the window procedure when posted.
void StartPowerThread() {}
void StopPowerThread() {}

void SetFrameTimer() {
    g_platform->KillTimer(TIMER_FRAME);
    g_platform->SetTimer(TIMER_FRAME, 5);
}

void DestroyMainWindow() {
    if (!g_shell.windowExists) return;
    g_shell.windowExists = false;
    g_platform->Queue().KillAllTimers();
    g_platform->CloseWindow();
    WindowProc(MSG_DESTROY, 0, 0);
}

void CreateMainWindow() {
    g_platform->OpenWindow(PRODUCT_TITLE);  // no window at all still runs, headless
    g_shell.windowExists = true;
    WindowProc(MSG_CREATE, 0, 0);
}

void StartEngine() {
    ReassertFullScreen();
    g_platform->KillTimer(TIMER_START);
    ++g_shell.engineStarts;
    if (!EngineStartup()) DestroyMainWindow();
    SetFrameTimer();
    LoadKeyMap();
}

ScreenManager *CurrentManager() {
    Screen *screen = CurrentScreen();
    return screen ? screen->Manager() : nullptr;
}

// One scheduler pass: the current screen's due ticks (A, then B), at most one frame.
void SchedulerPass(uint32_t timerId) {
    if (LowMemoryFlag()) RestoreReserve();
    if (g_shell.deactivated) return;
    if (timerId == TIMER_FULL_SCREEN || timerId == TIMER_START) {
        ReassertFullScreen();
        if (timerId == TIMER_START) {
            StartEngine();
            return;
        }
    }
    if (!CurrentScreen()) return;

    const uint32_t now = g_platform->GetTickCount();
    int ticks = 0;
    // A screen more than 2000 ms behind drops the lag and ticks once.
    if (Screen *s = CurrentScreen(); s->nextA == 0 || s->nextA < now - 2000) s->nextA = now - s->periodA;
    // Each tick reads the screen anew: a tick that switches screens hands the rest of the
    // pass to the new screen.
    while (CurrentScreen() && CurrentScreen()->nextA < now) {
        if (LowMemoryFlag()) RestoreReserve();
        Screen *s = CurrentScreen();
        s->nextA += s->periodA;
        s->TickA();
        ++ticks;
        if (CurrentScreen() && CurrentScreen()->nextA == 0) break;
    }
    if (Screen *s = CurrentScreen(); s && (s->nextB == 0 || s->nextB < now - 2000)) s->nextB = now - s->periodB;
    while (CurrentScreen() && CurrentScreen()->nextB < now) {
        if (LowMemoryFlag()) RestoreReserve();
        Screen *s = CurrentScreen();
        s->nextB += s->periodB;
        s->TickB();
        ++ticks;
        if (CurrentScreen() && CurrentScreen()->nextB == 0) break;
    }
    if (ticks > 0 && CurrentScreen()) RenderFrame();
    if (LowMemoryFlag()) RestoreReserve();
    FileBusyHook(0);
    if (timerId == TIMER_FRAME) SetFrameTimer();
}

void OnKeyMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (LowMemoryFlag()) RestoreReserve();
    uint32_t vk = TranslateHardwareKey(message, wParam, lParam);
    if (vk == 0) return;
    vk = RotateDpad(vk);
    const int keyId = KeyIdFromVk(vk);
    Screen *screen = CurrentScreen();
    if (!screen || vk == platform::VK_F21) return;
    const int action = message == MSG_KEY_DOWN ? KEY_DOWN : KEY_UP;
    screen->SetKeyBit(action, keyId, static_cast<int>(vk));
    screen->OnKey(action, keyId, static_cast<int>(vk));
}

void OnStylusMessage(uint32_t message, intptr_t lParam) {
    if (LowMemoryFlag()) RestoreReserve();
    int x = static_cast<int>(lParam & 0xFFFF);
    int y = static_cast<int>((lParam >> 16) & 0xFFFF);
    StylusToScreen(&x, &y);
    if (message == MSG_LBUTTON_DOWN) g_platform->GetVideo().CaptureStylus(true);
    if (message == MSG_LBUTTON_UP) g_platform->GetVideo().CaptureStylus(false);
    Screen *screen = CurrentScreen();
    if (!screen) return;
    const int action = message == MSG_LBUTTON_DOWN ? STYLUS_DOWN : message == MSG_LBUTTON_UP ? STYLUS_UP : STYLUS_MOVE;
    screen->OnStylus(action, x, y);
}

void PaintBlack() {
    DeviceBuffer &device = g_platform->Device();
    std::fill(device.Pixels(), device.Pixels() + device.Pitch() * device.Height(), uint16_t(0));
    g_platform->ShowDevice();
}

// The continuous-idle rule: while the current screen asks for it, IdleFrame runs between
// messages (at every timer message and whenever the queue is empty, or after 100 in a row).
void RunContinuousIdle(int &peeked) {
    while (CurrentScreen() && CurrentScreen()->continuous) {
        Message next;
        if (peeked < 101 && g_platform->PeekMessage(next)) {
            ++peeked;
            if (next.message == MSG_TIMER) {
                peeked = 0;
                CurrentScreen()->IdleFrame();
            }
            return;
        }
        peeked = 0;
        CurrentScreen()->IdleFrame();
    }
}

// One start-up pass; false when a check ended the program.
bool StartupPass() {
    g_shell.restart = 0;
    ++g_shell.startupPasses;
    SaveAndSetPortrait(1);
    SetCurrentScreen(nullptr);
    DetectDevice(g_platform->DeviceString().c_str());

    if (g_platform->ScreenWidth() > g_platform->ScreenHeight()) {
        g_platform->ShowMessageBox(
            "This application can only run in Portrait mode, please change your screen orientation and try again.",
            PRODUCT_TITLE);
        return false;
    }
    if (!g_platform->AcquireInstanceLock(PRODUCT_TITLE)) {
        // Another instance runs; a desktop cannot hand it the focus from here.
        std::fprintf(stderr, "%s is already running\n", PRODUCT_TITLE);
        return false;
    }
    if (g_platform->AvailablePhysicalMemory() < 0x600000) {
        g_platform->ShowMessageBox(
            "You need at least 6 MB of free RAM to run this game. Please free up some memory or adjust memory "
            "settings and try again.",
            PRODUCT_TITLE);
        return false;
    }
    CreateMainWindow();
    StartPowerThread();

    Message m;
    int peeked = 0;
    while (g_platform->GetMessage(m)) {
        WindowProc(m.message, m.wParam, m.lParam);
        RunContinuousIdle(peeked);
    }
    StopPowerThread();
    RestoreOrientation();
    return true;
}

}  // namespace

const ShellState &Shell() { return g_shell; }

int WinMainBody(Platform &platform) {
    g_platform = &platform;
    SetCurrent(&platform);
    g_shell = ShellState{};
    RestoreReserve();
    bool ran;
    do {
        ran = StartupPass();
    } while (ran && g_shell.restart);
    FreeEmergencyReserve();
    platform.ReleaseInstanceLock();
    return 0;
}

void PostClose() { g_platform->PostMessage(MSG_CLOSE); }

void OnPcCommand(int command) {
    switch (command) {
    case 1:
    case 2:
    case 4:
        g_shell.restart = 1;
        g_platform->PostMessage(MSG_CLOSE);
        break;
    case 3: g_platform->PostMessage(MSG_CLOSE); break;
    case 5: break;
    default: g_platform->ShowMessageBox("Unsupported PC command!", PRODUCT_TITLE); break;
    }
}

void StylusToScreen(int *x, int *y) {
    // The window system packs each coordinate in 16 bits: positions left of or above the
    // window come back negative once sign-extended.
    int sx = static_cast<int16_t>(*x & 0xFFFF);
    int sy = static_cast<int16_t>(*y & 0xFFFF);
    const int mode = DisplayStylusMode();
    if (mode == 1) {
        sx /= 2;
        sy /= 2;
    } else if (mode == 3) {
        sx *= 2;
        sy *= 2;
    }
    int rx = sx, ry = sy;
    const int orientation = DisplayOrientation();
    if (orientation == 2) {
        const int m = (mode == 2 || mode == 3) ? 639 : 319;
        rx = m - sy;
        ry = sx;
    } else if (orientation == 4) {
        const int n = (mode == 2 || mode == 3) ? 479 : 239;
        rx = sy;
        ry = n - sx;
    }
    const int w = platform::DeviceBuffer::WIDTH, h = platform::DeviceBuffer::HEIGHT;
    *x = rx < 0 ? 0 : rx >= w ? w - 1 : rx;
    *y = ry < 0 ? 0 : ry >= h ? h - 1 : ry;
}

void WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
    case MSG_CREATE:
        g_platform->SetTimer(TIMER_FULL_SCREEN, 5000);
        g_platform->SetTimer(TIMER_START, 100);
        ReassertFullScreen();
        break;
    case MSG_DESTROY: g_platform->PostQuitMessage(0); break;
    case MSG_TIMER: SchedulerPass(static_cast<uint32_t>(wParam)); break;
    case MSG_KEY_DOWN:
    case MSG_KEY_UP: OnKeyMessage(message, wParam, lParam); break;
    case MSG_LBUTTON_DOWN:
    case MSG_MOUSE_MOVE:
    case MSG_LBUTTON_UP: OnStylusMessage(message, lParam); break;
    case MSG_SET_FOCUS:
        if (g_shell.deactivated) {
            if (ScreenManager *manager = CurrentManager()) manager->OnActivate();
            g_shell.deactivated = 0;
            ReassertFullScreen();
            if (Screen *screen = CurrentScreen())
                if (LayerStack *first = screen->FirstStack()) first->InvalidateAll();
        }
        break;
    case MSG_KILL_FOCUS:
        if (!g_shell.deactivated) {
            g_shell.deactivated = 1;
            if (ScreenManager *manager = CurrentManager()) manager->OnDeactivate();
        }
        break;
    case MSG_PAINT:
        if (Screen *screen = CurrentScreen(); screen && screen->FirstStack()) {
            screen->FirstStack()->InvalidateAll();
            DisplayForceRefresh(screen->Display());
        } else {
            PaintBlack();
        }
        break;
    case MSG_CLOSE:
        if (!g_shell.windowExists) break;  // closing twice shuts down once
        ++g_shell.engineShutdowns;
        EngineShutdown();
        SetCurrentScreen(nullptr);
        DestroyMainWindow();
        break;
    case MSG_ERASE_BACKGROUND:
        if (Screen *screen = CurrentScreen()) screen->Grid().MarkAll();
        break;
    case MSG_NOTIFY:
        platform::DebugOutput("WM_NOTIFY (ctl: %08x), code: %08x, from: %08x, %08x\n", static_cast<unsigned>(wParam), 0u,
                     0u, 0u);
        break;
    case MSG_IME_SET_CONTEXT:
        if (wParam == 1 && static_cast<uint32_t>(lParam) == 0xC000000Fu) {
            g_platform->GetVideo().Raise();
            ReassertFullScreen();
            if (CurrentScreen()) RenderFrame();
        }
        break;
    case MSG_ACTIVATE_APP: g_platform->GetVideo().Raise(); break;
    case MSG_POWER_SUSPEND:
        if (ScreenManager *manager = CurrentManager()) manager->OnPowerSuspend();
        break;
    case MSG_POWER_RESUME:
        if (ScreenManager *manager = CurrentManager()) manager->OnPowerResume();
        break;
    case MSG_PC_COMMAND: OnPcCommand(static_cast<int>(wParam & 0xFFFF)); break;
    case MSG_SHOW_WINDOW:
        if (wParam == 55555 && lParam == 513) g_platform->GetVideo().Raise();
        break;
    default: break;
    }
}

}  // namespace engine
