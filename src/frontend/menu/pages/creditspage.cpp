/*
 * Fades in a picture and a version text beside the bottom bar's text box. Init only reads
 * positions; Enter builds a new layer on each visit and Leave deletes it. The sprite pointers are
 * therefore good only between those two calls, and Tick tests them for null before it raises their
 * levels.
 */
#include "frontend/menu/pages/creditspage.h"

#include <memory>
#include <string>

#include "engine/blit/blitflags.h"
#include "engine/files/inireader.h"
#include "engine/layers/layerstack.h"
#include "engine/sprite/spriteanim.h"
#include "engine/sprite/spritelayer.h"
#include "engine/ui/font.h"
#include "frontend/menu/menubottombar.h"
#include "frontend/menu/menuscreen.h"

namespace frontend {

namespace {
constexpr int VERSION_X = 5, VERSION_Y = 5;
constexpr uint32_t CREDITS_Z = 10, VERSION_Z = 200;
}  // namespace

CreditsPage::~CreditsPage() {
    if (layer_ && !(screen_.Stack() && screen_.Stack()->DeleteLayer(layer_))) delete layer_;
}

void CreditsPage::Init() {
    engine::IniReader &layout = screen_.Layout();
    layout.SelectSection("CREDITS");
    buttX_ = layout.GetInt(0, "credits_butt_x", 0);
    buttY_ = layout.GetInt(0, "credits_butt_y", 0);
    miniX_ = layout.GetInt(0, "credits_mini_x", 0);
    miniY_ = layout.GetInt(0, "credits_mini_y", 0);
    miniW_ = layout.GetInt(0, "credits_mini_sx", 0);
    miniH_ = layout.GetInt(0, "credits_mini_sy", 0);
}

void CreditsPage::Enter(int) {
    engine::LayerStack *stack = screen_.Stack();
    if (!stack) return;
    // If Enter runs again without a Leave, the old layer is freed before its pointer is
    // overwritten.
    if (layer_ && !stack->DeleteLayer(layer_)) delete layer_;
    layer_ = new engine::SpriteLayer();
    layer_->AddBitmap(u"ui\\fade.bmp", 0, 0, 0);
    layer_->AddBitmap(u"ui\\tit_credits.bmp", 0, 0, 1);
    credits_ = layer_->AddSpriteFile(u"ui\\credits.spr", buttX_, buttY_, CREDITS_Z, 0, engine::ALPHA_LAYER, 0);
    credits_->SetLevel(0);
    stack->AddLayer(layer_, LAYER_Z);
    if (MenuBottomBar *bar = screen_.Bar(); bar && bar->MiniTextLayer()) {
        stack->AddLayerAt(bar->MiniTextLayer(), miniX_, miniY_, miniW_, miniH_, MINI_TEXT_Z);
        bar->ClearMiniText();
    }
    // The old pointer referred to a sprite of the previous layer; it must be null in case no font
    // or no rendered text replaces it below.
    version_ = nullptr;
    if (const engine::Font *font = screen_.GetFont(FONT_GF_VERSION)) {
        const std::string text = std::string("V") + GAME_VERSION;
        if (std::unique_ptr<engine::SpriteAnimation> sprite = font->RenderText(std::u16string(text.begin(), text.end()), 1000)) {
            // Ownership passes to the layer, which deletes the sprite with itself.
            version_ = sprite.release();
            layer_->AddSprite(version_, VERSION_X, VERSION_Y, VERSION_Z, 0, engine::ALPHA_LAYER, 0);
            version_->SetLevel(0);
        }
    }
}

void CreditsPage::Tick() {
    if (credits_) credits_->AddLevel(1);
    if (version_) version_->AddLevel(1);
}

void CreditsPage::Leave() {
    engine::LayerStack *stack = screen_.Stack();
    if (stack)
        if (MenuBottomBar *bar = screen_.Bar(); bar && bar->MiniTextLayer()) stack->RemoveLayer(bar->MiniTextLayer());
    // Without a stack, or when DeleteLayer reports false, the page has to free the layer itself.
    if (layer_ && !(stack && stack->DeleteLayer(layer_))) delete layer_;
    layer_ = nullptr;
    // These sprites went with the layer; null keeps a later Tick from touching them.
    credits_ = version_ = nullptr;
}

}  // namespace frontend
