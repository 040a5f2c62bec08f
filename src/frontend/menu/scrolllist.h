#pragma once
// A list of sprites in a sprite layer that scrolls one item at a time, vertically or
// horizontally, at a constant or an accelerating speed. The page that uses it adds the
// list's layer to its stack.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/layers/rect.h"

namespace engine {
class SpriteAnimation;
class SpriteLayer;
}  // namespace engine

namespace frontend {

class ScrollList {
public:
    static constexpr int VERTICAL = 1;
    static constexpr int HORIZONTAL = 2;

    struct Item {
        engine::SpriteAnimation *sprite = nullptr;  // owned by the list's layer
        std::string name;                           // at most 63 characters
        int index = 0;                              // 0-based place in the list
    };

    ScrollList();
    // Deletes the layer with its sprites; a layer still in a stack leaves it first. When the
    // stack deleted the layer already, the list has no layer and does nothing more.
    ~ScrollList();
    ScrollList(const ScrollList &) = delete;
    ScrollList &operator=(const ScrollList &) = delete;

    // Makes the item layer (size 0 by 0) and stores the values.
    void Setup(int spacing, double accelX, double accelY, int orientation, bool constantSpeed, int itemWidth,
               int itemHeight);
    // Rows (or columns) shown at once; scrolls then stop at both ends of the list.
    void SetVisibleCount(int n);
    // The layer's position and the list's home position.
    void SetPosition(int x, int y);
    // Sizes the layer to hold every item.
    void FitLayer();
    // The visible part of the list in stack coordinates.
    engine::Rect ViewRect() const;
    // Takes sprite (the layer owns it) as the next item, placed after the last one with the
    // rectangle hit test; returns its 0-based index. A null sprite is refused (-1).
    int AddItem(engine::SpriteAnimation *sprite, std::string_view name);
    // Scrolls one item on (up or left) or back (down or right); nothing when the list holds
    // no more items than it shows, when that axis already moves, or, with a visible count,
    // when the last (first) item is already shown.
    void ScrollNext();
    void ScrollPrev();
    // One tick of the running scroll: at least one pixel toward the target, snapping to it.
    void Tick();
    // The item whose sprite holds the point (stack coordinates), or null while a scroll
    // runs or outside ViewRect.
    const Item *HitTest(int x, int y) const;
    // Removes the item at the 1-based index (others are ignored); later items move up.
    void RemoveItem(int index);
    // Removes every item; the layer goes home.
    void Clear();
    // The layer goes home and the first item is the first shown.
    void Rewind();

    // The item layer (the list keeps it; a stack that holds it may delete it, and then the
    // list has none), or null before Setup.
    engine::SpriteLayer *Layer() const { return itemLayer_; }
    int ItemCount() const { return static_cast<int>(items_.size()); }
    const Item &ItemAt(int i) const { return *items_[static_cast<size_t>(i)]; }
    int FirstVisible() const { return firstVisible_; }
    int VisibleCount() const { return visibleCount_; }
    bool Moving() const { return movingUp_ || movingDown_ || movingRight_ || movingLeft_; }
    bool Dirty() const { return dirty_ != 0; }

private:
    bool CanStart(bool vertical) const;
    int ItemStepX() const { return itemWidth_ + spacing_; }
    int ItemStepY() const { return itemHeight_ + spacing_; }
    void PlaceItem(const Item &item);

    std::vector<std::unique_ptr<Item>> items_;
    engine::SpriteLayer *itemLayer_ = nullptr;
    bool movingUp_ = false, movingDown_ = false, movingRight_ = false, movingLeft_ = false;
    bool constantSpeed_ = false;
    int orientation_ = VERTICAL;
    int x_ = 0, y_ = 0;
    double speedY_ = 0, accelY_ = 0;
    double speedX_ = 0, accelX_ = 0;
    int targetY_ = 0, targetX_ = 0;
    int spacing_ = 0;
    int firstVisible_ = 1;
    int visibleCount_ = 0;
    bool limitToVisible_ = false;
    int itemWidth_ = 0, itemHeight_ = 0;
    int dirty_ = 0;
};

}  // namespace frontend
