#pragma once
// The area of a screen or layer stack that changed since it was last drawn.
// (This first form keeps the bounding rectangle of the marks; it is what the frame needs
// until the cell grid of the compositor replaces it.)

#include "engine/rect.h"

namespace engine {

class DirtyGrid {
public:
    // Covers extent with nothing marked.
    void Init(const Rect &extent);
    // Marks the part of r inside the extent.
    void MarkRect(const Rect &r);
    void MarkAll();
    bool IsClean() const { return marked_.IsEmpty(); }
    // The marked area (the whole extent once everything is marked).
    const Rect &Marked() const { return marked_; }
    const Rect &Extent() const { return extent_; }

private:
    Rect extent_;
    Rect marked_;
};

}  // namespace engine
