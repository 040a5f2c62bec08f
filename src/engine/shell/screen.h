#pragma once
// One full-screen mode of the program. A screen owns its layer stacks (drawn in ascending
// z), keeps two fixed-step tick clocks that the shell's scheduler runs, receives keys and
// stylus events, and is drawn by RenderFrame.

#include <cstdint>
#include <string>

#include "engine/input/keyid.h"
#include "engine/layers/dirtygrid.h"
#include "engine/core/ptrarray.h"
#include "engine/layers/surfacedesc.h"

namespace engine {

class LayerStack;
class ScreenManager;
struct DisplaySurface;

enum KeyAction { KEY_DOWN = 1, KEY_UP = 2 };
enum StylusAction { STYLUS_MOVE = 3, STYLUS_DOWN = 4, STYLUS_UP = 5 };

// The key bit of a key id: 1 << id for ids 0 to 15, else 0.
inline uint32_t KeyBitFromIndex(int keyId) { return (keyId >= 0 && keyId <= 15) ? (1u << keyId) : 0u; }

class Object {  // anything a screen may own and delete with itself
public:
    virtual ~Object() = default;
};

class Screen {
public:
    // The dirty grid covers the display's rectangle, all marked. The display is not owned.
    Screen(DisplaySurface *display, const char *name);
    virtual ~Screen();
    Screen(const Screen &) = delete;
    Screen &operator=(const Screen &) = delete;

    // The hooks below do nothing in the base (OnStylus and OnKey return 0). "May switch"
    // means the hook may call the manager's SwitchTo; the shell reads the current screen anew
    // after each call.

    // Called by SwitchTo once this screen is current (also when it was current already, after
    // its Leave); arg is the switcher's value, its meaning the screen's own. It may change the
    // periods: both ticks are timed from now right after it returns. May switch again (the
    // later switch wins).
    virtual void Enter(int arg);
    // Called by SwitchTo before another screen (or this one again) becomes current, and by
    // the manager's Shutdown before every screen is deleted. Must not switch.
    virtual void Leave();
    // Never called by the engine: a screen calls its own, typically from Enter and Leave.
    virtual void LoadResources();
    virtual void FreeResources();
    // First step of RenderFrame, before the stacks draw their dirty parts: bring layers up to
    // date here. Must not switch or render.
    virtual void Draw();
    // Last step of RenderFrame: the device shows the frame and the stacks' dirt is cleared.
    // May switch; the new screen draws at the next frame.
    virtual void AfterPresent();
    // Every period A (then every period B) while this screen is current and the window has
    // the focus; a pass that ran any tick renders one frame after them. May switch: the
    // rest of the pass ticks the new screen.
    virtual void TickA();
    virtual void TickB();
    // Between messages while continuous is set (the shell's continuous-idle rule); clearing
    // continuous stops the calls. May switch.
    virtual void IdleFrame();
    // A stylus event in display coordinates (clamped to the device): action STYLUS_DOWN,
    // STYLUS_MOVE (sent whether or not the stylus is down) or STYLUS_UP. The shell ignores the
    // result (non-zero: handled, for the screen's own callers) and renders nothing after it.
    // May switch.
    virtual int OnStylus(int action, int x, int y);
    // A key press (KEY_DOWN, auto-repeats dropped) or release (KEY_UP): keyId a KeyId, or the
    // code itself for keys without one; vk the translated, display-turned code. The key bits
    // are already updated. The shell ignores the result (non-zero: handled) and renders
    // nothing after it. May switch.
    virtual int OnKey(int action, int keyId, int vk);

    // A new stack the size of the display at (0, 0), owned by the screen, at z 0.
    LayerStack *CreateFullStack();
    // A new stack of (w, h) at (x, y) with z; equal z keeps insertion order.
    LayerStack *CreateStack(int x, int y, int w, int h, int z);
    // Removes and deletes the stack; returns 1.
    int RemoveStack(LayerStack *stack);
    void DrawStacks(const SurfaceDesc *target);
    void ClearStackDirt();
    // The lowest stack, or null.
    LayerStack *FirstStack() const { return stacks_.Count() ? stacks_[0].stack : nullptr; }
    int StackCount() const { return stacks_.Count(); }
    LayerStack *StackAt(int i) const { return stacks_[i].stack; }

    // Action 1 sets the key's bit, any other action clears it.
    void SetKeyBit(int action, int keyId, int vk);
    // A screen-owned object, deleted with the screen.
    void AddOwned(Object *object) { owned_.Add(object); }

    const std::string &Name() const { return name_; }
    DirtyGrid &Grid() { return grid_; }
    DisplaySurface *Display() const { return display_; }
    ScreenManager *Manager() const { return manager_; }
    void SetManager(ScreenManager *manager) { manager_ = manager; }

    uint32_t periodA = 100;
    uint32_t periodB = 100;
    uint32_t nextA = 0;
    uint32_t nextB = 0;
    uint32_t keyBits = 0;
    int noPeriodicRefresh = 0;
    int continuous = 0;

private:
    struct StackPair {
        LayerStack *stack;
        int z;
    };
    void InsertStack(LayerStack *stack, int z);

    RecordArray<StackPair> stacks_;
    std::string name_;
    DirtyGrid grid_;
    ScreenManager *manager_ = nullptr;
    DisplaySurface *display_;
    PtrArray<Object> owned_{true};
};

}  // namespace engine
