/*
 * Creates a screen's layer stacks, keeps them sorted by z, and draws them and clears their dirt in
 * that order, so a higher stack paints over a lower one. Stacks mark the screen's grid through the
 * pointer CreateStack hands them. The event, tick and drawing hooks are empty until a derived
 * screen overrides them.
 */
#include "engine/shell/screen.h"

#include "engine/layers/display.h"
#include "engine/layers/layerstack.h"

namespace engine {

Screen::Screen(DisplaySurface *display, const char *name) : name_(name ? name : ""), display_(display) {
    // A null display gives an empty rectangle.
    const Rect whole = {0, 0, display ? display->width : 0, display ? display->height : 0};
    grid_.Init(whole);
    grid_.MarkRect(whole);
}

Screen::~Screen() {
    // Owned objects go first, while the stacks still exist.
    owned_.Clear();
    for (StackPair &pair : stacks_) delete pair.stack;
    stacks_.Clear();
}

void Screen::Enter(int) {}
void Screen::Leave() {}
void Screen::LoadResources() {}
void Screen::FreeResources() {}
void Screen::Draw() {}
void Screen::AfterPresent() {}
void Screen::TickA() {}
void Screen::TickB() {}
void Screen::IdleFrame() {}
int Screen::OnStylus(int, int, int) { return 0; }
int Screen::OnKey(int, int, int) { return 0; }

LayerStack *Screen::CreateFullStack() {
    return CreateStack(0, 0, display_ ? display_->width : 0, display_ ? display_->height : 0, 0);
}

LayerStack *Screen::CreateStack(int x, int y, int w, int h, int z) {
    auto *stack = new LayerStack();
    stack->SetScreen(this);
    stack->SetPosition(x, y);
    stack->SetSize(w, h);
    stack->SetScroll(0, 0);
    InsertStack(stack, z);
    return stack;
}

void Screen::InsertStack(LayerStack *stack, int z) {
    const int n = stacks_.Count();
    if (n == 0 || z >= stacks_[n - 1].z) {
        stacks_.Add({stack, z});
        return;
    }
    // The first pair with a greater z: equal z stays in insertion order.
    int lo = 0, hi = n;
    // With z values 0, 0, 5, 9 and a new z of 0, hi drops to 2, then lo rises to 2: the stack
    // lands after both zeros.
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (stacks_[mid].z > z) hi = mid;
        else lo = mid + 1;
    }
    stacks_.Insert(lo, {stack, z});
}

int Screen::RemoveStack(LayerStack *stack) {
    for (int i = 0; i < stacks_.Count(); ++i) {
        if (stacks_[i].stack != stack) continue;
        stacks_.RemoveAt(i);
        delete stack;
        // The pair is gone and the indexes have shifted, so the loop stops here. A stack not held
        // is left undeleted.
        break;
    }
    return 1;
}

void Screen::DrawStacks(const SurfaceDesc *target) {
    for (StackPair &pair : stacks_) pair.stack->Draw(target);
}

void Screen::ClearStackDirt() {
    for (StackPair &pair : stacks_) pair.stack->ClearDirt();
}

void Screen::SetKeyBit(int action, int keyId, int) {
    // Ids outside 0 to 15 give a zero bit, which leaves keyBits unchanged either way.
    const uint32_t bit = KeyBitFromIndex(keyId);
    if (action == KEY_DOWN) keyBits |= bit;
    else keyBits &= ~bit;
}

}  // namespace engine
