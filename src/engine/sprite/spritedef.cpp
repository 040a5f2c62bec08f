/*
 * Builds a SpriteDef from the text of a definition: the keys are parsed, the image is acquired,
 * the defaults are copied and the animations are collected. The image reference taken during
 * loading passes to the SpriteDef, whose destructor gives it back to the same image cache, so that
 * cache must outlive the definition. The frame count is worked out on request from the image and
 * the frame height.
 */
#include "engine/sprite/spritedef.h"

#include "engine/blit/blitflags.h"
#include "engine/core/fatal.h"
#include "engine/files/deffile.h"
#include "engine/image/image.h"
#include "engine/image/imagecache.h"
#include "engine/core/textutil.h"

namespace engine {

SpriteDef::~SpriteDef() {
    if (image && images_) images_->Release(image);
}

int SpriteDef::FindAnimation(std::string_view name) const {
    for (size_t i = 0; i < animations.size(); ++i)
        if (StrEqualNoCase(animations[i].name, name)) return static_cast<int>(i);
    return -1;
}

int SpriteDef::FrameCount() const {
    // The zero test also guards the division below. An image 250 rows high with frames of 64 gives
    // 3 frames; the 58 rows left over form none.
    if (frameHeight == 0 || !image) return 1;
    return static_cast<int>(static_cast<uint32_t>(image->height) / static_cast<uint32_t>(frameHeight));
}

namespace {

// A std::string must not be built from a null pointer, so an absent value becomes the empty
// string, which stands for a phase that does not exist.
std::string NonEmptyString(const DefFile &def, int occurrence, int index) {
    const char *text = def.GetString(nullptr, "Animation", nullptr, occurrence, index);
    return text ? std::string(text) : std::string();
}

}  // namespace

std::unique_ptr<SpriteDef> LoadSpriteDef(ImageCache &images, std::string_view text, std::u16string_view streamName) {
    DefFile def;
    def.SetNameTable(BlitFlagNames());
    def.Parse(text);

    const char *bmp = def.GetString(nullptr, "bmp", nullptr, 0, 0);
    if (!bmp) return nullptr;
    const uint32_t defFlags = static_cast<uint32_t>(def.GetInt(0, "DefFlags", nullptr, 0, 0));
    uint32_t loadFlags = static_cast<uint32_t>(def.GetInt(0, "bmpflags", nullptr, 0, 0));
    // Lightening and darkening sprites keep their colours exact.
    if (!(defFlags & (BLT_LIGHTEN | BLT_DARKEN))) loadFlags |= COLORCORRECT;

    const std::u16string imageName = NarrowToWide(bmp);
    bool damaged = false;
    // Not required here, so that a failure falls through to the second lookup beside the
    // definition.
    Image *image = images.Acquire(imageName, loadFlags, false, &damaged);
    if (!image) {
        // The folder keeps its separator and can be joined directly: "art/ball.spr" with the image
        // "ball.bmp" gives "art/ball.bmp". Without a separator the folder is empty and the same
        // name is tried again.
        const size_t slash = streamName.find_last_of(u"\\/");
        const std::u16string folder(slash == std::u16string_view::npos ? std::u16string_view() : streamName.substr(0, slash + 1));
        const std::u16string besideName = folder + imageName;
        bool besideDamaged = false;
        image = images.Acquire(besideName, loadFlags, false, &besideDamaged);
        // The report names a file that was found and did not decode before one that is missing.
        if (!image && besideDamaged) FatalFileDamaged(besideName);
        if (!image && damaged) FatalFileDamaged(imageName);
        if (!image) FatalFileOpen(besideName);
    }

    auto sprite = std::make_unique<SpriteDef>(&images, image);
    sprite->frameHeight = def.GetInt(0, "Stripes", nullptr, 0, 0);
    // A frame taller than the image (or of negative height) would let the blitters read
    // past its rows: such a definition shows the whole image as its one frame.
    if (image && (sprite->frameHeight < 0 || sprite->frameHeight > image->height)) sprite->frameHeight = 0;
    sprite->defaultFlags = defFlags;
    sprite->defaultLevel = static_cast<uint8_t>(def.GetInt(32, "DefAlpha", nullptr, 0, 0));
    sprite->defaultZoom = def.GetInt(1024, "DefZoom", nullptr, 0, 0);
    sprite->defaultAngle = def.GetInt(0, "DefRotate", nullptr, 0, 0);
    sprite->defaultFrame = def.GetInt(0, "DefPhase", nullptr, 0, 0);
    // Per-pixel alpha stays on for run-length images and images with an alpha plane; for others
    // the bit is dropped, whatever DefFlags said.
    if (image && !image->IsRle() && !image->HasAlphaPlane()) sprite->defaultFlags &= ~ALPHA_PIXEL;

    // Ends at the first occurrence without a value at index 0, the name. Values Walk, 3, AB, CD
    // give a delay of 3 ticks, an intro of frames 0 and 1, a loop of frames 2 and 3, and no outro.
    for (int occurrence = 0; def.FindValue(nullptr, occurrence, "Animation", 0); ++occurrence) {
        AnimationRecord record;
        record.name = def.GetString("", "Animation", nullptr, occurrence, 0);
        record.delay = static_cast<int16_t>(def.GetInt(1, "Animation", nullptr, occurrence, 1));
        record.intro = NonEmptyString(def, occurrence, 2);
        record.loop = NonEmptyString(def, occurrence, 3);
        record.outro = NonEmptyString(def, occurrence, 4);
        sprite->animations.push_back(std::move(record));
    }
    return sprite;
}

}  // namespace engine
