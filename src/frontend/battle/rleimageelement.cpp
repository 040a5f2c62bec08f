#include "frontend/battle/rleimageelement.h"

#include <algorithm>

#include "engine/image/colorconvert.h"
#include "engine/image/image.h"
#include "engine/image/imagecache.h"

namespace frontend {

namespace {

// Names are kept as the 128-character field they come from.
constexpr size_t MAX_NAME = 127;

}  // namespace

RleImageElement::RleImageElement(std::u16string_view name, int x, int y)
    : name_(name.substr(0, std::min(name.size(), MAX_NAME))), x_(x), y_(y) {
    kind = engine::LAYER_KIND_OTHER;
    flags = engine::LAYER_SCROLL_REDRAWS;
    visible = 1;
    Reencode();
    SetPosition(x, y);
}

void RleImageElement::Reencode() {
    engine::ImageCache *cache = engine::EngineImageCache();
    if (!cache) return;
    engine::Image *image = cache->Acquire(name_, engine::COLORCORRECT, true);
    if (!image) return;
    Encode(*image);
    cache->Release(image);
}

void RleImageElement::Encode(const engine::Image &image) {
    const size_t count = static_cast<size_t>(image.width > 0 ? image.width : 0) *
                         static_cast<size_t>(image.height > 0 ? image.height : 0);
    if (image.IsRle() || count == 0 || image.pixels.size() < count) {
        stream_.assign(1, RLE_END);
        rows_.clear();
        SetExtent(0, 0);
        return;
    }
    stream_ = EncodeColourKeyRleStream(image.pixels.data(), count);
    rows_ = IndexColourKeyRle(stream_, image.width, image.height);
    SetExtent(image.width, image.height);
}

void RleImageElement::SetExtent(int w, int h) {
    imageWidth_ = w;
    imageHeight_ = h;
    // The stack offers a layer only the dirty parts of its own rectangle: that rectangle
    // must hold the image at (x, y) even when the layer sits at (0, 0).
    if (w <= 0 || h <= 0) SetSize(0, 0);
    else SetSize(std::max(x_ + w, 0), std::max(y_ + h, 0));
}

void RleImageElement::Draw(const engine::SurfaceDesc &target) {
    if (!(visible & 1)) return;
    DrawColourKeyRle(target, stream_, rows_, imageWidth_, imageHeight_, x_, y_);
}

}  // namespace frontend
