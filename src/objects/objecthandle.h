#pragma once
// A reference from one object to another that cannot dangle: it keeps the other's resource
// handle, and Get() looks the object up in the registry of live resources, so it returns null
// once the object is destroyed or the scene has condemned it (deleted at the end of a walk).

#include <cstdint>

#include "script/scriptresource.h"

namespace world {

class KXObject;

// The live, not condemned object of a resource handle, or null.
KXObject *LiveObject(uint32_t handle);
// The resource handle of an object (0 for null).
uint32_t HandleOfObject(const KXObject *object);

template <class T>
class ObjectHandle {
public:
    ObjectHandle() = default;
    ObjectHandle(T *object) : handle_(object ? HandleOf(object) : 0) {}  // NOLINT: implicit by design

    // The object, or null once it is gone (or when it is not a T any more: never happens).
    T *Get() const {
        KXObject *o = LiveObject(handle_);
        return o ? dynamic_cast<T *>(o) : nullptr;
    }
    T *operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    // True when both name the same object (also when it is gone).
    bool Is(const KXObject *object) const { return object && handle_ == HandleOf(object); }
    void Reset() { handle_ = 0; }
    uint32_t Handle() const { return handle_; }

private:
    static uint32_t HandleOf(const KXObject *object) { return HandleOfObject(object); }
    uint32_t handle_ = 0;
};

}  // namespace world
