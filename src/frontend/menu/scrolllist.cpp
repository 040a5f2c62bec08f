/*
 * Lays sprites out at a fixed step inside one layer and scrolls by moving that whole layer. Setup
 * has to come first, since it makes the layer that AddItem fills. ScrollNext and ScrollPrev only
 * set a direction flag and a target and count firstVisible_; Tick then moves the layer until it
 * reaches the target. Hit tests are refused until it has arrived. The layer may be deleted by its
 * stack, so the methods that use it check itemLayer_ first.
 */
#include "frontend/menu/scrolllist.h"

#include <algorithm>

#include "engine/blit/blitflags.h"
#include "engine/sprite/spriteanim.h"
#include "engine/sprite/spritelayer.h"
#include "frontend/menu/trackedlayer_local.h"

namespace frontend {

namespace {

constexpr size_t MAX_NAME = 63;

// The pixels of one tick: the acceleration itself at constant speed, else the speed so
// far (which then grows), truncated. A motion that could never reach its target (a
// constant step below one pixel, or no acceleration) moves one pixel a tick instead.
int TickStep(bool constantSpeed, double &speed, double accel) {
    // The speed is used before it grows, so an accelerating scroll starts with a tick of 0 pixels:
    // an acceleration of 1.5 moves 0, 1, 3, then 4 pixels.
    const double step = constantSpeed ? accel : speed;
    if (!constantSpeed) speed += accel;
    // The range test keeps NaN and huge values away from the cast to int, where they would be
    // undefined.
    int pixels = step >= 0 && step < 1e9 ? static_cast<int>(step) : 0;
    const bool grows = !constantSpeed && accel > 0;
    if (pixels < 1 && !grows) pixels = 1;
    return pixels;
}

}  // namespace

ScrollList::ScrollList() = default;

ScrollList::~ScrollList() { DeleteTracked(itemLayer_); }

void ScrollList::Setup(int spacing, double accelX, double accelY, int orientation, bool constantSpeed, int itemWidth,
                       int itemHeight) {
    // The items point to sprites the old layer owns, so they go before it does.
    items_.clear();
    DeleteTracked(itemLayer_);
    // The result is not assigned: the layer gets the address of itemLayer_ and keeps that pointer
    // up to date itself, which is how the list learns that a stack deleted it.
    new TrackedLayer<engine::SpriteLayer>(&itemLayer_);
    // The list sizes its own layer (FitLayer): a stack must not give it the stack's size.
    itemLayer_->flags &= ~engine::LAYER_STACK_SIZED;
    itemLayer_->SetSize(0, 0);
    spacing_ = spacing;
    accelX_ = accelX;
    accelY_ = accelY;
    orientation_ = orientation;
    constantSpeed_ = constantSpeed;
    itemWidth_ = itemWidth;
    itemHeight_ = itemHeight;
    dirty_ = 1;
}

void ScrollList::SetVisibleCount(int n) {
    // Until this is called the count is 0: ViewRect is empty, so HitTest finds nothing, and
    // scrolling has no end stops.
    visibleCount_ = n;
    limitToVisible_ = true;
}

void ScrollList::SetPosition(int x, int y) {
    x_ = x;
    y_ = y;
    // Before Setup only the home position is stored, and Setup does not apply it to the new layer.
    if (itemLayer_) itemLayer_->SetPosition(x, y);
}

void ScrollList::FitLayer() {
    if (!itemLayer_) return;
    const int n = ItemCount();
    if (orientation_ == VERTICAL) itemLayer_->SetSize(itemWidth_, ItemStepY() * (n - 1) + n * itemHeight_);
    else itemLayer_->SetSize(ItemStepX() * (n - 1) + n * itemWidth_, itemHeight_);
}

engine::Rect ScrollList::ViewRect() const {
    // Anchored at the home position, not at the layer, which moves. The gap after the last shown
    // row counts as well: 3 rows of 20 with spacing 4 give a height of 72.
    if (orientation_ == VERTICAL) return {x_, y_, x_ + itemWidth_, y_ + ItemStepY() * visibleCount_};
    return {x_, y_, x_ + ItemStepX() * visibleCount_, y_ + itemHeight_};
}

void ScrollList::PlaceItem(const Item &item) {
    // Positions are relative to the layer and follow from index alone, so index must be right
    // before the call.
    if (orientation_ == VERTICAL) item.sprite->SetPosition(0, ItemStepY() * item.index, engine::SPRITE_KEEP);
    else item.sprite->SetPosition(ItemStepX() * item.index, 0, engine::SPRITE_KEEP);
}

int ScrollList::AddItem(engine::SpriteAnimation *sprite, std::string_view name) {
    if (!sprite || !itemLayer_) return -1;
    auto item = std::make_unique<Item>();
    item->sprite = sprite;
    item->name = std::string(name.substr(0, std::min(name.size(), MAX_NAME)));
    // Taken before the push, so it equals the item's place in items_. The layer is not resized
    // here; FitLayer does that.
    item->index = ItemCount();
    const int x = orientation_ == VERTICAL ? 0 : ItemStepX() * item->index;
    const int y = orientation_ == VERTICAL ? ItemStepY() * item->index : 0;
    itemLayer_->AddSprite(sprite, x, y, 0, 0, engine::HIT_RECT, 0);
    items_.push_back(std::move(item));
    return items_.back()->index;
}

bool ScrollList::CanStart(bool vertical) const {
    // At least one item must lie beyond the visible ones. Each axis is blocked only by its own
    // motion.
    if (!itemLayer_ || ItemCount() <= visibleCount_) return false;
    return vertical ? !(movingUp_ || movingDown_) : !(movingLeft_ || movingRight_);
}

void ScrollList::ScrollNext() {
    // firstVisible_ is 1-based. With 5 items and 3 shown, the last allowed value is 3, as 3 + 3 -
    // 1 = 5.
    if (limitToVisible_ && firstVisible_ + visibleCount_ - 1 >= ItemCount()) return;
    const bool vertical = orientation_ == VERTICAL;
    if (!CanStart(vertical)) return;
    if (vertical) {
        movingUp_ = true;
        // The layer is at rest on this axis here, so one step from its present place lands on an
        // item boundary.
        targetY_ = itemLayer_->Y() - ItemStepY();
    } else {
        movingLeft_ = true;
        targetX_ = itemLayer_->X() - ItemStepX();
    }
    // Counted when the scroll starts, so FirstVisible is already ahead of the picture while the
    // layer moves.
    ++firstVisible_;
}

void ScrollList::ScrollPrev() {
    if (limitToVisible_ && firstVisible_ <= 1) return;
    const bool vertical = orientation_ == VERTICAL;
    if (!CanStart(vertical)) return;
    if (vertical) {
        movingDown_ = true;
        targetY_ = itemLayer_->Y() + ItemStepY();
    } else {
        movingRight_ = true;
        targetX_ = itemLayer_->X() + ItemStepX();
    }
    --firstVisible_;
}

void ScrollList::Tick() {
    if (!itemLayer_) return;
    engine::SpriteLayer &layer = *itemLayer_;
    if (movingUp_ || movingDown_) {
        const int step = TickStep(constantSpeed_, speedY_, accelY_);
        int y = movingUp_ ? layer.Y() - step : layer.Y() + step;
        const bool arrived = movingUp_ ? y <= targetY_ : y >= targetY_;
        // The last step may overshoot and is cut to the target. Over 24 pixels with acceleration 3
        // the layer has gone 0, 3, 9 and 18; the next step would reach 30 and ends at 24.
        if (arrived) {
            y = targetY_;
            movingUp_ = movingDown_ = false;
            // The next scroll has to accelerate from rest again.
            speedY_ = 0;
        }
        layer.SetPosition(layer.X(), y);
    } else if (movingRight_ || movingLeft_) {
        const int step = TickStep(constantSpeed_, speedX_, accelX_);
        int x = movingRight_ ? layer.X() + step : layer.X() - step;
        const bool arrived = movingRight_ ? x >= targetX_ : x <= targetX_;
        if (arrived) {
            x = targetX_;
            movingRight_ = movingLeft_ = false;
            speedX_ = 0;
        }
        layer.SetPosition(x, layer.Y());
    } else {
        return;
    }
    layer.Invalidate();
}

const ScrollList::Item *ScrollList::HitTest(int x, int y) const {
    if (!itemLayer_ || Moving()) return nullptr;
    const engine::Rect view = ViewRect();
    if (x < view.left || x >= view.right || y < view.top || y >= view.bottom) return nullptr;
    // The sprites sit in layer coordinates, so the layer's offset is passed along with the stack
    // point. The first match in list order wins.
    for (const auto &item : items_)
        if (item->sprite->PointInside(x, y, -itemLayer_->X(), -itemLayer_->Y())) return item.get();
    return nullptr;
}

void ScrollList::RemoveItem(int index) {
    // Counts from 1, unlike the index AddItem returns: the first item is 1, and 0 is ignored.
    if (!itemLayer_ || index < 1 || index > ItemCount()) return;
    const size_t at = static_cast<size_t>(index - 1);
    for (size_t i = at + 1; i < items_.size(); ++i) {
        Item &later = *items_[i];
        // Lowered before PlaceItem, which reads it.
        --later.index;
        PlaceItem(later);
    }
    itemLayer_->Remove(items_[at]->sprite);
    items_.erase(items_.begin() + static_cast<long>(at));
}

void ScrollList::Clear() {
    // An empty list returns here with its position and scroll state untouched.
    if (items_.empty()) return;
    // Without a layer the items' sprites went with it.
    if (itemLayer_) itemLayer_->Clear();
    items_.clear();
    Rewind();
    dirty_ = 0;
}

void ScrollList::Rewind() {
    // A scroll still running would carry on from home to its old target.
    movingUp_ = movingDown_ = movingRight_ = movingLeft_ = false;
    // Speed left from a stopped scroll would make the next one start fast.
    speedX_ = speedY_ = 0;
    if (itemLayer_) itemLayer_->SetPosition(x_, y_);
    firstVisible_ = 1;
}

}  // namespace frontend
