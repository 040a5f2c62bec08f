#pragma once
// The owner of the screens: knows the current one and switches between them by name.
// The game application derives from it and hears the window's focus and power events.

#include "engine/core/ptrarray.h"
#include "engine/shell/screen.h"

namespace engine {

class ScreenManager {
public:
    ScreenManager() = default;
    virtual ~ScreenManager();
    ScreenManager(const ScreenManager &) = delete;
    ScreenManager &operator=(const ScreenManager &) = delete;

    // The shell calls these on the current screen's manager (not at all without a current
    // screen); the base does nothing. Each may switch screens.
    // The window lost the focus: no ticks and no frames follow until OnActivate.
    virtual void OnDeactivate();
    // The focus is back: called before the first stack is invalidated for a full redraw.
    virtual void OnActivate();
    // The device is going to sleep, or has woken; the shell goes on ticking as before.
    virtual void OnPowerSuspend();
    virtual void OnPowerResume();

    // Takes ownership of screen; returns 1.
    int AddScreen(Screen *screen);
    // The first screen whose name matches ignoring case, or null.
    Screen *FindScreen(const char *name) const;
    // Leave the current screen, make the named one current, Enter(arg) it, reset its tick
    // times; 1, or 0 (nothing changes) when no screen has that name.
    int SwitchTo(const char *name, int arg);
    // The current screen leaves; every screen is deleted.
    void Shutdown();
    Screen *Current() const { return current_; }
    int ScreenCount() const { return screens_.Count(); }

protected:
    // No screen is current any more (also for the shell), without calling anyone's Leave:
    // for a manager that has made its screen leave itself before switching back to it.
    void ForgetCurrent();

private:
    PtrArray<Screen> screens_{true};
    Screen *current_ = nullptr;
};

// The shell's current screen (always the manager's current one), or null.
Screen *CurrentScreen();
void SetCurrentScreen(Screen *screen);

// Next A and next B of the current screen = now, so both ticks fall due at the next pass.
void ResetScreenTimers();

// One frame of the current screen: Draw, the stacks' dirty parts, the present, AfterPresent;
// every 200th frame redraws everything unless the screen suppresses it.
void RenderFrame();
// Frames rendered since the start (a signed 32-bit counter).
int32_t FrameCounter();
void SetFrameCounter(int32_t value);

}  // namespace engine
