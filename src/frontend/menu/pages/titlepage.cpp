/*
 * Plays a timed queue of splash sprites on a layer of its own. Enter rebuilds everything for a
 * mode: it drops the old queue and layer, queues the pictures, hides the stack's layers and then
 * adds the title layer. Tick counts ticksLeft_ down for the splash at index_, lets ShowSplash swap
 * the sprites on a splash's first tick and steps the fades on the later ones. After the last
 * splash it calls FinishTitle, in quit mode one tick later.
 */
#include "frontend/menu/pages/titlepage.h"

#include "engine/blit/blitflags.h"
#include "engine/core/textutil.h"
#include "engine/layers/layerstack.h"
#include "engine/sprite/spriteanim.h"
#include "engine/sprite/spritelayer.h"
#include "engine/ui/font.h"
#include "frontend/menu/menuscreen.h"

namespace frontend {

namespace {

constexpr int VERSION_X = 20, VERSION_Y = 610;
constexpr uint32_t VERSION_Z = 200;

// Each byte becomes one UTF-16 unit, so the text has to be plain ASCII.
std::u16string Widen(const std::string &s) { return std::u16string(s.begin(), s.end()); }

}  // namespace

TitlePage::~TitlePage() { Release(); }

void TitlePage::Release() {
    names_.clear();
    ticks_.clear();
    if (layer_) {
        engine::LayerStack *stack = screen_.Stack();
        // When Tick has already taken the layer out for the empty frame, or there is no stack, the
        // page still owns the layer and deletes it here.
        if (!(stack && stack->DeleteLayer(layer_))) delete layer_;
        layer_ = nullptr;
    }
    splash_ = previous_ = version_ = nullptr;
}

void TitlePage::Enter(int mode) {
    screen_.CurrentPage = PAGE_TITLE;
    Release();
    index_ = 0;
    emptyFrameShown_ = false;
    mode_ = mode;
    if (mode == MODE_START && !screen_.TitleSeen) {
        QueueSplash(u"title/loading1.spr", FIRST_SPLASH_TICKS);
        QueueSplash(u"gfx/load/load2.spr", SECOND_SPLASH_TICKS);
    } else if (mode == MODE_QUIT) {
        QueueSplash(u"title/exit.spr", EXIT_SPLASH_TICKS);
    }
    ticksLeft_ = ticks_.empty() ? 0 : ticks_[0];
    if (engine::LayerStack *stack = screen_.Stack()) {
        // Runs before the title layer is added, or the loop would hide that one too.
        for (const auto &pair : stack->Layers()) SetLayerVisible(pair.object, false);
        layer_ = new engine::SpriteLayer();
        stack->AddLayer(layer_, TITLE_Z);
    }
    screen_.TitleSeen = 1;
}

void TitlePage::QueueSplash(const std::u16string &name, int ticks) {
    if (static_cast<int>(names_.size()) >= MAX_SPLASHES) return;
    names_.push_back(name);
    ticks_.push_back(ticks);
}

void TitlePage::SetLayerVisible(engine::Layer *layer, bool visible) {
    // Bit 0 alone is the visibility; the other bits of visible are kept.
    if (!layer || ((layer->visible & 1) != 0) == visible) return;
    layer->Invalidate();
    if (visible)
        layer->visible |= 1;
    else
        layer->visible &= ~1;
}

void TitlePage::ShowSplash() {
    // At most two splashes stay on the layer: one still fading out is removed before the current
    // one takes its place.
    if (previous_) layer_->Remove(previous_);
    previous_ = splash_;
    splash_ = layer_->AddSpriteFile(names_[static_cast<size_t>(index_)], 0, 0, 0, 0,
                                    engine::GRAB_CENTER | engine::ALPHA_LAYER, 0);
    splash_->SetPosition(screen_.DisplayWidth() / 2, screen_.DisplayHeight() / 2, engine::SPRITE_KEEP);
    splash_->SetLevel(0);
    if (mode_ == MODE_START && index_ == 1 && !version_) {
        const engine::Font *font = screen_.GetFont(FONT_GF_VERSION);
        std::unique_ptr<engine::SpriteAnimation> text =
            font ? font->RenderText(Widen(std::string("V") + GAME_VERSION), 1000) : nullptr;
        if (text) {
            version_ = text.release();
            layer_->AddSprite(version_, VERSION_X, VERSION_Y, VERSION_Z, 0, engine::ALPHA_LAYER, 0);
            version_->SetLevel(32);
        }
    }
}

void TitlePage::Tick() {
    if (emptyFrameShown_) {
        screen_.FinishTitle();
        return;
    }
    const int count = SplashCount();
    if (index_ < count && layer_) {
        // A full counter marks the first tick, which only loads; a splash of 0 ticks is never
        // loaded. A last splash of 100 ticks loads at 100, fades in from 99 to 34 and fades out
        // from 33 to 1.
        if (ticksLeft_ != 0 && ticksLeft_ == ticks_[static_cast<size_t>(index_)]) {
            ShowSplash();
        } else if (index_ == count - 1 && ticksLeft_ <= FADE_OUT_TICKS) {
            if (splash_) splash_->AddLevel(-1);
            if (version_) version_->AddLevel(-1);
        } else {
            if (splash_) splash_->AddLevel(1);
            if (previous_) {
                previous_->AddLevel(-1);
                if (previous_->level == 0) {
                    layer_->Remove(previous_);
                    previous_ = nullptr;
                }
            }
        }
        ticksLeft_ -= 1;
        if (ticksLeft_ > 0) return;
        index_ += 1;
        if (index_ < count) {
            ticksLeft_ = ticks_[static_cast<size_t>(index_)];
            return;
        }
    }
    // Reached in the final tick of the last splash, or on the first tick when nothing is queued or
    // there is no layer.
    if (mode_ == MODE_QUIT && count > 0) {
        // One empty frame before the program goes.
        if (layer_ && screen_.Stack()) screen_.Stack()->RemoveLayer(layer_);
        emptyFrameShown_ = true;
        return;
    }
    screen_.FinishTitle();
}

}  // namespace frontend
