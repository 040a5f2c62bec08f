#pragma once
// A layer that an object keeps a pointer to while a stack may hold (and so delete) it: the
// layer clears that pointer when it is deleted, by its keeper or by the stack, so the keeper
// never reaches a deleted layer and never deletes one twice.

#include <utility>

namespace frontend {

template <class L>
class TrackedLayer final : public L {
public:
    // Stores the new layer in *slot; *slot outlives the layer or is the keeper's own field.
    template <class... Args>
    explicit TrackedLayer(L **slot, Args &&...args) : L(std::forward<Args>(args)...), slot_(slot) {
        *slot_ = this;
    }
    ~TrackedLayer() override {
        if (*slot_ == this) *slot_ = nullptr;
    }

private:
    L **slot_;
};

// Deletes the layer in *slot, if any is left; *slot is null afterwards.
template <class L>
void DeleteTracked(L *&slot) {
    delete slot;  // the layer clears slot itself
    slot = nullptr;
}

}  // namespace frontend
