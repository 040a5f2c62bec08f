#pragma once
// Sprite definitions: an image cut into frames of equal height, the default blit settings of
// the sprites made from it, and named letter-string animations. Read from ".spr" files.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ImageCache;
struct Image;

// One named animation: each letter of a phase string is one frame ('A' is frame 0).
struct AnimationRecord {
    std::string name;
    int delay = 1;      // ticks between frames
    std::string intro;  // empty: no such phase
    std::string loop;
    std::string outro;
};

class SpriteDef {
public:
    // Holds one reference to image (which may be null) in images.
    SpriteDef(ImageCache *images, Image *image) : image(image), images_(images) {}
    // Gives the image back to its cache.
    ~SpriteDef();
    SpriteDef(const SpriteDef &) = delete;
    SpriteDef &operator=(const SpriteDef &) = delete;

    // The first animation named name ignoring case, or -1.
    int FindAnimation(std::string_view name) const;
    // Frames of the image: image height / frame height, or 1 for a frame height of 0.
    int FrameCount() const;

    Image *image;
    std::vector<AnimationRecord> animations;  // in file order
    int frameHeight = 0;                      // 0: one frame of the whole image
    uint32_t defaultFlags = 0;
    int defaultAngle = 0;     // 16.16 degrees
    int defaultZoom = 1024;   // 1024 = 1.0
    int defaultFrame = 0;
    uint8_t defaultLevel = 32;

private:
    ImageCache *images_;
};

// Reads a ".spr" definition from its text. The image is looked up by the "bmp" name, then
// (required) by that name in the folder of streamName; a missing image is thus a fatal
// report. Null when the file names no image.
std::unique_ptr<SpriteDef> LoadSpriteDef(ImageCache &images, std::string_view text, std::u16string_view streamName);

}  // namespace engine
