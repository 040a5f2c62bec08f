#pragma once
// Rectangles {left, top, right, bottom} with right and bottom exclusive.

#include <algorithm>
#include <cstdint>

namespace engine {

struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;

    bool IsEmpty() const { return left >= right || top >= bottom; }
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool operator==(const Rect &o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

// The overlap of a and b; an empty overlap is {0, 0, 0, 0} and reports false.
inline bool IntersectRect(Rect &out, const Rect &a, const Rect &b) {
    out = {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (out.IsEmpty()) {
        out = {};
        return false;
    }
    return true;
}

}  // namespace engine
