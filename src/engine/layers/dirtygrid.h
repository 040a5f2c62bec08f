#pragma once
// The changed area of a layer stack or screen as a 32 x 32 grid of cells, sized so that
// 32 cells cover the extent. Marking is conservative (a rectangle's right and bottom edges
// count as inside); the grid turns into non-overlapping rectangles for redrawing and the
// present.

#include <cstdint>

#include "engine/layers/rect.h"
#include "engine/layers/rectlist.h"

namespace engine {

class DirtyGrid {
public:
    static constexpr int CELLS = 32;

    // Sizes the cells from the extent's right and bottom edges; nothing is marked.
    void Init(const Rect &extent);
    // Marks every cell that r touches (edges included), clamped to the grid.
    void MarkRect(const Rect &r);
    void MarkAll();
    // Marked cells times the cell size, in pixels.
    uint32_t Area() const;
    // Appends one rectangle per run of marked cells of each band of equal rows, each
    // intersected with clip (an empty result is appended as {0, 0, 0, 0}).
    void ToRects(RectList &list, const Rect &clip) const;

    bool IsClean() const;
    int CellWidth() const { return cellWidth_; }
    int CellHeight() const { return cellHeight_; }
    // Bit c set: the cell in column c of that row is marked.
    uint32_t RowMask(int row) const { return masks_[row]; }

private:
    int cellWidth_ = 0;
    int cellHeight_ = 0;
    uint32_t masks_[CELLS] = {};
};

}  // namespace engine
