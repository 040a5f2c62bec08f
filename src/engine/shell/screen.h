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

    virtual void Enter(int arg);
    virtual void Leave();
    virtual void LoadResources();
    virtual void FreeResources();
    virtual void Draw();
    virtual void AfterPresent();
    virtual void TickA();
    virtual void TickB();
    virtual void IdleFrame();
    virtual int OnStylus(int action, int x, int y);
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
