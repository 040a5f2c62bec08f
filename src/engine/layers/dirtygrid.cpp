#include "engine/layers/dirtygrid.h"

#include <algorithm>
#include <bit>

namespace engine {

void DirtyGrid::Init(const Rect &extent) {
    cellWidth_ = 2 * ((extent.right + 63) / 64);
    cellHeight_ = 2 * ((extent.bottom + 63) / 64);
    for (uint32_t &mask : masks_) mask = 0;
}

void DirtyGrid::MarkRect(const Rect &r) {
    // Clamped to the whole grid, so that a rectangle in the last pixel column or row is
    // kept too; the inclusive right and bottom edges then stop at the last cell.
    Rect c;
    if (!IntersectRect(c, r, {0, 0, CELLS * cellWidth_, CELLS * cellHeight_})) return;
    const int col0 = c.left / cellWidth_, col1 = std::min(c.right / cellWidth_, CELLS - 1);
    const int row0 = c.top / cellHeight_, row1 = std::min(c.bottom / cellHeight_, CELLS - 1);
    // Columns col0..col1 inclusive; col1 is at most 31.
    const uint32_t bits = (col1 == CELLS - 1 ? ~0u : (1u << (col1 + 1)) - 1) & ~((1u << col0) - 1);
    for (int row = row0; row <= row1; ++row) masks_[row] |= bits;
}

void DirtyGrid::MarkAll() {
    for (uint32_t &mask : masks_) mask = ~0u;
}

uint32_t DirtyGrid::Area() const {
    uint32_t cells = 0;
    for (uint32_t mask : masks_) cells += static_cast<uint32_t>(std::popcount(mask));
    return cells * static_cast<uint32_t>(cellWidth_) * static_cast<uint32_t>(cellHeight_);
}

bool DirtyGrid::IsClean() const {
    for (uint32_t mask : masks_)
        if (mask) return false;
    return true;
}

void DirtyGrid::ToRects(RectList &list, const Rect &clip) const {
    int runStart = -1;
    for (int row = 0; row < CELLS; ++row) {
        // Rows with the same mask as the next one join one band.
        if (row < CELLS - 1 && masks_[row] == masks_[row + 1]) {
            if (runStart < 0) runStart = row;
            continue;
        }
        const int top = (runStart < 0 ? row : runStart) * cellHeight_;
        const int bottom = (row + 1) * cellHeight_;
        uint32_t mask = masks_[row];
        int col = 0;
        while (mask) {
            const int skip = std::countr_zero(mask);
            col += skip;
            mask >>= skip;
            const int run = std::countr_one(mask);
            Rect r;
            IntersectRect(r, {col * cellWidth_, top, (col + run) * cellWidth_, bottom}, clip);
            list.Append(r);
            col += run;
            mask = run == CELLS ? 0 : mask >> run;
        }
        runStart = -1;
    }
}

}  // namespace engine
