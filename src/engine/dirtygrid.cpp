/*
 * Keeps one rectangle that grows to enclose each clipped mark, so it can also cover unmarked area
 * between distant marks.
 */
#include "engine/dirtygrid.h"

namespace engine {

void DirtyGrid::Init(const Rect &extent) {
    extent_ = extent;
    marked_ = {};
}

void DirtyGrid::MarkRect(const Rect &r) {
    Rect inside;
    if (!IntersectRect(inside, r, extent_)) return;
    // An empty rectangle must stay out of the union, or its corners would stretch the result.
    if (marked_.IsEmpty()) {
        marked_ = inside;
        return;
    }
    marked_ = {std::min(marked_.left, inside.left), std::min(marked_.top, inside.top),
               std::max(marked_.right, inside.right), std::max(marked_.bottom, inside.bottom)};
}

void DirtyGrid::MarkAll() { marked_ = extent_; }

}  // namespace engine
