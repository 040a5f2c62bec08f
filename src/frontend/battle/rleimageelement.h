#pragma once
// A large, mostly transparent image drawn over the 3D view every frame (the cockpit frame,
// the auto-aim crosshairs): turned once into a run-length stream of opaque runs and key
// gaps, then drawn with block copies and skips.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/layers/layer.h"
#include "frontend/battle/colourkeyrle.h"

namespace engine {
struct Image;
}

namespace frontend {

class RleImageElement : public engine::Layer {
public:
    // Takes the image name from the engine's image cache (colour-corrected; a missing image
    // is fatal), encodes it and gives it back. The image is drawn with its top-left pixel at
    // (x, y) of the stack wherever the layer is placed; the layer's size reaches from its
    // position past (x + image width, y + image height), so a layer added at (0, 0) or at
    // (x, y) is asked to redraw every dirty part of the image.
    RleImageElement(std::u16string_view name, int x, int y);

    // Builds the stream of image and takes its size as the extent. An image without plain
    // pixels (a run-length file) or with fewer pixels than its size is refused: the stream
    // is empty and nothing is drawn.
    void Encode(const engine::Image &image);
    // Encodes the stored image name again.
    void Reencode();
    // Stores the size of the encoded picture and sizes the layer to reach it.
    void SetExtent(int w, int h);

    // Draws the stream inside target.clip, while the layer is visible.
    void Draw(const engine::SurfaceDesc &target) override;

    const std::vector<uint16_t> &Stream() const { return stream_; }
    const std::u16string &Name() const { return name_; }
    int ImageX() const { return x_; }
    int ImageY() const { return y_; }
    int ImageWidth() const { return imageWidth_; }
    int ImageHeight() const { return imageHeight_; }

private:
    std::vector<uint16_t> stream_{RLE_END};
    std::vector<RleRowStart> rows_;
    int imageWidth_ = 0, imageHeight_ = 0;
    std::u16string name_;
    int x_, y_;
};

}  // namespace frontend
