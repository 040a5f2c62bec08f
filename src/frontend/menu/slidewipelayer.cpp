#include "frontend/menu/slidewipelayer.h"

#include <algorithm>
#include <cstring>

namespace frontend {

SlideWipeLayer::SlideWipeLayer(int width, int height, int areaHeight, int shift, int bandHeight)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      areaHeight_(areaHeight),
      // A row holds width / 2 pairs of pixels; a shift of none would never clear the screen.
      shift_(std::clamp(shift, 1, std::max(width_ / 2, 1))),
      bandHeight_(std::max(bandHeight, 1)) {
    kind = engine::LAYER_KIND_SPRITE;
    flags = engine::LAYER_SCROLL_REDRAWS | engine::LAYER_STACK_SIZED | engine::LAYER_FOLLOWS_SCROLL;
    visible = 1;
    pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0);
}

void SlideWipeLayer::Step() {
    if (!captured_ || active_ != 1) return;
    ++stepCount_;
    ShiftBands();
    Invalidate();
}

void SlideWipeLayer::Stop(bool clearSteps) {
    if (clearSteps) stepCount_ = 0;
    if (active_) Invalidate();
    active_ = 0;
}

void SlideWipeLayer::ShiftBands() {
    ++bandStep_;
    ShiftWipeBands(pixels_.data(), width_, height_, 2 * shift_, bandHeight_, bandStep_);
}

void SlideWipeLayer::Draw(const engine::SurfaceDesc &target) {
    if (capture_ == 2) {
        // The stack's picture from its origin: the layer follows the stack's size, and the
        // part beyond the buffer (or beyond the stack) is not taken.
        const int w = std::min(width_, Width()), h = std::min(height_, Height());
        std::fill(pixels_.begin(), pixels_.end(), 0);
        for (int y = 0; y < h; ++y)
            std::memcpy(&pixels_[static_cast<size_t>(y) * width_], target.PixelAt(0, y), static_cast<size_t>(w) * sizeof(uint16_t));
        captured_ = true;
        bandStep_ = 0;
        active_ = 1;
    }
    if (capture_ > 0) --capture_;
    if (!active_) return;

    const engine::Rect &clip = target.clip;
    const int left = std::max(clip.left, 0), right = std::min(clip.right, width_);
    const int top = std::max(clip.top, 0), bottom = std::min(clip.bottom, height_);
    if (left >= right) return;
    for (int y = top; y < bottom; ++y)
        std::memcpy(target.PixelAt(left, y), &pixels_[static_cast<size_t>(y) * width_ + left],
                    static_cast<size_t>(right - left) * sizeof(uint16_t));
}

}  // namespace frontend
