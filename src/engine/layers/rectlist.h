#pragma once
// A growable list of rectangles, filled by DirtyGrid::ToRects.

#include <vector>

#include "engine/layers/rect.h"

namespace engine {

class RectList {
public:
    // Appends r; returns its index.
    int Append(const Rect &r) {
        rects_.push_back(r);
        return static_cast<int>(rects_.size()) - 1;
    }
    // Drops every rectangle.
    void Free() { rects_.clear(); }

    int Count() const { return static_cast<int>(rects_.size()); }
    const Rect &operator[](int i) const { return rects_[static_cast<size_t>(i)]; }
    std::vector<Rect>::const_iterator begin() const { return rects_.begin(); }
    std::vector<Rect>::const_iterator end() const { return rects_.end(); }

private:
    std::vector<Rect> rects_;
};

}  // namespace engine
