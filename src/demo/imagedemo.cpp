/*
 * Runs a screen that flies one sprite along a timed path and puts another where the stylus
 * presses, over a backdrop computed from pixel coordinates. Ticks and input move the sprites; the
 * sprite layer turns the changes into invalidated rectangles, and its Draw blits the sprites
 * inside the clip it is given. The screen then copies the positions into a state record, which
 * g_state lends out between Enter and Leave. The raw stack, layer and sprite pointers are valid in
 * that same span, so the handlers rely on Enter having run.
 */
#include "demo/imagedemo.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/blit/blitflags.h"
#include "engine/blit/blitplain.h"
#include "engine/blit/blitrle.h"
#include "engine/layers/display.h"
#include "engine/image/image.h"
#include "engine/layers/layerstack.h"
#include "engine/shell/screen.h"
#include "engine/sprite/spriteanim.h"
#include "demo/testgame.h"

namespace demo {

namespace {

using namespace engine;

ImageDemoState *g_state = nullptr;

// A still pattern: each pixel is drawn only when its cell is dirty.
class BackdropLayer final : public Layer {
public:
    BackdropLayer() { flags = LAYER_STACK_SIZED; }
    void Draw(const SurfaceDesc &d) override {
        // The colour depends on x and y alone, so redrawing just the clip joins the pixels around
        // it without a seam.
        for (int y = d.clip.top; y < d.clip.bottom; ++y) {
            uint16_t *row = d.PixelAt(0, y);
            for (int x = d.clip.left; x < d.clip.right; ++x) row[x] = ImageDemoBackdrop(x, y);
        }
    }
};

// Sprites in z order, each drawn by the blitter of its image's kind. A sprite's change
// invalidates its old rectangle at once and its new one when the frame is prepared.
class DemoSpriteLayer final : public Layer, public SpriteOwner {
public:
    DemoSpriteLayer() {
        kind = LAYER_KIND_SPRITE;
        flags = LAYER_SCROLL_REDRAWS | LAYER_STACK_SIZED | LAYER_FOLLOWS_SCROLL;
    }

    SpriteAnimation *Add(std::unique_ptr<SpriteAnimation> sprite) {
        sprite->layer = this;
        // Makes the next PrepareDraw invalidate the sprite's rectangle, so a new sprite appears
        // even when the rest of the layer is unchanged.
        sprite->dirty = 1;
        sprites_.push_back(std::move(sprite));
        Sort();
        return sprites_.back().get();
    }

    void InvalidateSprite(SpriteAnimation *sprite) override {
        // With the whole layer dirty a single rectangle adds nothing, and without an owner there
        // is nowhere to report it.
        if (wholeLayerDirty || !Owner()) return;
        // The offset is the one Draw applies to sprite positions; change both together, or the
        // invalidated area and the drawn pixels drift apart.
        Owner()->Invalidate(sprite->GetRect(ScrollX() - X(), ScrollY() - Y()));
    }
    // Just notes that the order is stale. Sort reads z from the sprites themselves, so the
    // arguments are not needed and several changes before a frame cost one sort.
    void ReinsertSprite(SpriteAnimation *, uint32_t) override { pendingSort_ = true; }

    void PrepareDraw() override {
        if (pendingSort_) Sort();
        if (wholeLayerDirty) {
            wholeLayerDirty = 0;
            // The whole layer is redrawn this time, so the single flags are dropped too; left set,
            // they would invalidate the same sprites again in the next frame.
            for (auto &s : sprites_) s->dirty = 0;
            return;
        }
        for (auto &s : sprites_) {
            if (!s->dirty) continue;
            if (Owner()) Owner()->Invalidate(s->GetRect(ScrollX() - X(), ScrollY() - Y()));
            s->dirty = 0;
        }
    }

    void Draw(const SurfaceDesc &d) override {
        Rect clip;
        if (!IntersectRect(clip, Bounds(), d.clip)) return;
        // Ascending z, so a sprite with a higher z paints over the ones before it.
        for (auto &s : sprites_) {
            const Image *image = s->GetImage();
            if (!image || (s->flags & INVISIBLE)) continue;
            BlitJob job;
            job.flags = s->flags;
            // Layer position to target position: with ScrollX() 100 and X() 20, a sprite at x 150
            // is drawn at 70.
            job.x = s->x - (ScrollX() - X());
            job.y = s->y - (ScrollY() - Y());
            job.level = s->level;
            job.zoom = s->zoom;
            job.angle = s->angle;
            job.clip = clip;
            if (image->IsRle()) {
                RleFrame frame;
                frame.block = image->rle.data();
                frame.blockSize = image->rle.size();
                frame.rows = image->rows.data();
                frame.rowCount = static_cast<int>(image->rows.size());
                frame.colours = image->colours;
                frame.paletteAlpha = image->HasPaletteAlpha();
                // frameOffset counts pixels into the image, while run-length rows are found by row
                // number: offset 6400 in an image 64 wide is row 100. An image of width 0 gives
                // row 0 instead of a division by zero.
                frame.firstRow = image->width ? s->frameOffset / image->width : 0;
                frame.width = s->w;
                frame.height = s->h;
                BlitRleFrame(d, frame, job);
                // BlitRleFrame adjusts the flags for its own call; storing the result here makes
                // later frames start from the adjusted flags.
                s->flags = RleFlags(frame, s->flags);
            } else {
                PixelFrame frame;
                frame.image = image->pixels.data();
                // A null alpha makes BlitPlainFrame drop ALPHA_PIXEL for the call.
                frame.alpha = image->HasAlphaPlane() ? image->alpha.data() : nullptr;
                frame.stride = image->width;
                frame.imagePixels = static_cast<int>(image->pixels.size());
                frame.frameOffset = s->frameOffset;
                frame.width = s->w;
                frame.height = s->h;
                BlitPlainFrame(d, frame, job);
            }
        }
    }

private:
    void Sort() {
        // The stable sort keeps sprites of equal z in their present order, so overlapping ones do
        // not swap places from one sort to the next.
        std::stable_sort(sprites_.begin(), sprites_.end(), [](const auto &a, const auto &b) { return a->z < b->z; });
        pendingSort_ = false;
    }

    // Owns the sprites. Sorting moves the pointers and not the objects, so raw pointers to sprites
    // stay valid while the layer lives.
    std::vector<std::unique_ptr<SpriteAnimation>> sprites_;
    bool pendingSort_ = false;
};

class ImageDemoScreen final : public Screen {
public:
    explicit ImageDemoScreen(DisplaySurface *display) : Screen(display, "IMAGES") { periodA = 40; }

    void Enter(int) override {
        g_state = &state_;
        // Each entry counts ticks from zero again, which also restarts the ship's path.
        state_ = {};
        stack_ = CreateFullStack();
        stack_->AddLayer(new BackdropLayer(), 0);
        sprites_ = new DemoSpriteLayer();
        stack_->AddLayer(sprites_, 1);

        auto glow = std::make_unique<SpriteAnimation>();
        glow->Load(u"gfx\\demo\\glow.spr", true, false);
        glow->SetPosition(120, 480, 1);
        glow_ = sprites_->Add(std::move(glow));
        auto ship = std::make_unique<SpriteAnimation>();
        ship->Load(u"gfx\\demo\\ship.spr", true, false);
        ship->SetPosition(240, 320, 2);
        ship->PlayAnimation("fly");
        ship_ = sprites_->Add(std::move(ship));
        Record();
    }

    void Leave() override {
        RemoveStack(stack_);  // deletes the layers and their sprites
        stack_ = nullptr;
        sprites_ = nullptr;
        ship_ = glow_ = nullptr;
        g_state = nullptr;
    }

    void TickA() override {
        ++state_.ticks;
        // a slow figure of eight around the middle of the screen
        const double t = state_.ticks * 0.04;
        // The vertical sine runs at twice the speed of the horizontal one, which crosses the path
        // in the middle. x stays within 90 to 390 and y within 140 to 500, and a loop takes about
        // 157 ticks. At tick 39, t is 1.56 and the ship is at (390, 324).
        ship_->SetPosition(240 + static_cast<int>(std::lround(150 * std::sin(t))),
                           320 + static_cast<int>(std::lround(180 * std::sin(2 * t))), SPRITE_KEEP);
        ship_->Animate();
        Record();
    }

    int OnStylus(int action, int x, int y) override {
        // The glow jumps on the press; moves and releases leave it where it is.
        if (action == STYLUS_DOWN) glow_->SetPosition(x, y, SPRITE_KEEP);
        Record();
        return 1;
    }

    int OnKey(int action, int keyId, int) override {
        if (action == KEY_DOWN && keyId == KEY_ID_BACKSPACE) SwitchToNextDemoScreen();
        return 1;
    }

private:
    // Reads both sprites without a null check, so Enter calls it after the second one is added.
    void Record() {
        state_.shipX = ship_->x;
        state_.shipY = ship_->y;
        state_.shipFrame = ship_->frame;
        state_.glowX = glow_->x;
        state_.glowY = glow_->y;
    }

    ImageDemoState state_;
    LayerStack *stack_ = nullptr;
    DemoSpriteLayer *sprites_ = nullptr;
    SpriteAnimation *ship_ = nullptr;
    SpriteAnimation *glow_ = nullptr;
};

}  // namespace

uint16_t ImageDemoBackdrop(int x, int y) {
    // dark blue diagonal bands with a faint grid every 32 pixels
    const int band = ((x + y) >> 4) & 7;
    if ((x & 31) == 0 || (y & 31) == 0) return 0x2945;
    // Green and blue rise with the band and red stays 0. At (40, 24) the sum 64 gives band 4, so
    // green is 6, blue is 14 and the pixel is 0x00CE. Blue reaches at most 20, which fits its five
    // bits. The bands repeat every 128 steps of x + y.
    return static_cast<uint16_t>((band + 2) << 5 | (band * 2 + 6));
}

engine::Screen *MakeImageDemoScreen(engine::DisplaySurface *display) { return new ImageDemoScreen(display); }

const ImageDemoState *CurrentImageDemo() { return g_state; }

}  // namespace demo
