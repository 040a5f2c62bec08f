#pragma once
// The platform shell: the program's start-up pass with its checks, the one window and its
// window procedure, the timers and the fixed-step scheduler that drives the current screen,
// key and stylus routing, focus, the messages an outside program may send, and shut-down.

#include <cstdint>

namespace platform {
class Platform;
}

namespace engine {

inline constexpr const char *PRODUCT_TITLE = "Morvane II - Orrindel";
inline constexpr const char *WINDOW_CLASS = "Halvex";

enum ShellTimer : uint32_t { TIMER_FULL_SCREEN = 2, TIMER_START = 3, TIMER_FRAME = 275 };

// The whole program on the given platform (which becomes current); returns 0.
int WinMainBody(platform::Platform &platform);

// The window procedure: every message of the main window passes here.
void WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam);

// Posts the close message to the main window (the main menu's quit item).
void PostClose();

// Host commands: 1, 2, 4 restart the program in-process, 3 closes it, 5 does nothing.
void OnPcCommand(int command);

// Window coordinates to back-buffer coordinates: the stylus mode's scale, the orientation's
// turn, then a clamp to the back buffer (values from a captured stylus may lie outside).
void StylusToScreen(int *x, int *y);

// The shell's state, for tests.
struct ShellState {
    bool windowExists = false;
    int deactivated = 0;
    int restart = 0;
    int startupPasses = 0;  // how many start-up passes ran
    int engineStarts = 0;
    int engineShutdowns = 0;
};
const ShellState &Shell();

}  // namespace engine
