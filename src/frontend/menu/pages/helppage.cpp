/*
 * Shows the linked pages of a menu definition in a layer that grows downwards tick by tick, and
 * passes keys and stylus points on to that definition. Enter builds a new layer and definition,
 * Leave takes both down again, and the background made in Init is kept between visits, so Init has
 * to run before Enter. The results of HandleInput decide what follows: a redraw, or a page change
 * that sends the layer back to a strip through RestartUnroll.
 */
#include "frontend/menu/pages/helppage.h"

#include <algorithm>
#include <string>

#include "engine/input/keyid.h"
#include "engine/layers/layerstack.h"
#include "engine/shell/screen.h"
#include "engine/sprite/spritelayer.h"
#include "engine/ui/menubitmap.h"
#include "engine/ui/menubutton.h"
#include "engine/ui/menudef.h"
#include "frontend/menu/menubottombar.h"
#include "frontend/menu/menuscreen.h"

namespace frontend {

namespace {

constexpr const char16_t *SELECT_SOUND = u"sounds/menus/menuselect.wav";
// A sub-page with more than this many pictures is a picture page whose back keys jump.
constexpr int PLAIN_PAGE_PICTURES = 2;

int CountBitmaps(const engine::MenuPage &page) {
    return static_cast<int>(std::count_if(page.controls.begin(), page.controls.end(),
                                          [](const auto &c) { return c->kind == engine::MENU_KIND_BITMAP; }));
}

// Where a "BACK" control leads: a picture button's or a button's target.
std::u16string TargetOf(const engine::MenuControl &control) {
    // A pointer cast gives null for another type, so a control that is neither kind ends with an
    // empty name.
    if (const auto *bitmap = dynamic_cast<const engine::MenuBitmap *>(&control)) return bitmap->target;
    if (const auto *button = dynamic_cast<const engine::MenuButton *>(&control)) return button->target;
    return {};
}

}  // namespace

HelpPage::~HelpPage() {
    // The definition was built on helpLayer_, so it goes first; left to the members' own
    // destruction it would outlive that layer.
    menu_.reset();
    DeleteHelpLayer();
    if (backLayer_ && !(screen_.Stack() && screen_.Stack()->DeleteLayer(backLayer_))) delete backLayer_;
}

void HelpPage::Init() {
    backLayer_ = new engine::SpriteLayer();
    backLayer_->AddBitmap(u"ui\\fade.bmp", 0, 0, 0);
}

bool HelpPage::OnFirstPage() const { return !menu_ || menu_->CurrentPageIndex() == 0; }

void HelpPage::Enter(int) {
    engine::LayerStack *stack = screen_.Stack();
    if (!stack) return;
    stack->AddLayer(backLayer_, BACK_LAYER_Z);
    menu_.reset();
    DeleteHelpLayer();
    helpLayer_ = new engine::SpriteLayer();
    stack->AddLayerAt(helpLayer_, 0, 0, screen_.DisplayWidth(), STRIP_HEIGHT, HELP_LAYER_Z);
    menu_ = std::make_unique<engine::MenuDef>(helpLayer_, HELP_DEFINITION);
    menu_->Draw();
    menu_->FocusFirst();
    menu_->Draw();
}

void HelpPage::DeleteHelpLayer() {
    if (!helpLayer_) return;
    engine::LayerStack *stack = screen_.Stack();
    // A true result is taken to mean that the stack has deleted the layer; otherwise, or without a
    // stack, it is deleted here.
    if (!(stack && stack->DeleteLayer(helpLayer_))) delete helpLayer_;
    helpLayer_ = nullptr;
}

void HelpPage::Leave() {
    // Each part goes once: a second Leave (or the destructor after one) finds nothing.
    if (menu_) {
        menu_->FreeSprites();
        menu_.reset();
    }
    DeleteHelpLayer();
    engine::LayerStack *stack = screen_.Stack();
    if (!stack) return;
    if (MenuBottomBar *bar = screen_.Bar(); bar && bar->MiniTextLayer()) stack->RemoveLayer(bar->MiniTextLayer());
    // The background is only taken off the stack, not deleted, because the next Enter adds the
    // same layer again.
    if (backLayer_) stack->RemoveLayer(backLayer_);
}

void HelpPage::Tick() {
    if (!helpLayer_) return;
    const int full = screen_.DisplayHeight();
    // On a display 325 high the layer goes 20, 30 and so on to 320, and the min trims the last
    // step to 325.
    if (helpLayer_->Height() < full)
        helpLayer_->SetSize(helpLayer_->Width(), std::min(helpLayer_->Height() + UNROLL_STEP, full));
}

void HelpPage::RestartUnroll() {
    if (!helpLayer_ || !menu_) return;
    helpLayer_->SetSize(helpLayer_->Width(), STRIP_HEIGHT);
    menu_->Draw();
    menu_->FocusFirst();
    menu_->Draw();
}

int HelpPage::OnStylus(int action, int x, int y) {
    if (!menu_ || !helpLayer_) return 0;
    // The definition works in its layer's coordinates, and MenuPoint makes one value of both since
    // HandleInput takes a single number.
    const intptr_t point = engine::MenuPoint(x - helpLayer_->X(), y - helpLayer_->Y());
    if (action == engine::STYLUS_DOWN || action == engine::STYLUS_MOVE) {
        if (menu_->HandleInput(engine::MENU_FOCUS_AT, static_cast<int>(point), nullptr) == engine::MENU_REDRAW)
            menu_->Draw();
        return 1;
    }
    if (action != engine::STYLUS_UP) return 0;
    if (menu_->HandleInput(engine::MENU_DROP_FOCUS, 0, nullptr) == engine::MENU_REDRAW) menu_->Draw();
    std::u16string target;
    // A tap only names the page to go to, so it is turned here, unlike a key, for which the
    // definition turns it itself.
    if (menu_->HandleInput(engine::MENU_TAP, static_cast<int>(point), &target) == engine::MENU_GO) {
        menu_->GoToPage(target);
        RestartUnroll();
    }
    return 1;
}

void HelpPage::Send(int keyId) {
    const int result = menu_->HandleInput(engine::MENU_KEY, keyId, nullptr);
    screen_.PlaySound(SELECT_SOUND);
    if (result == engine::MENU_GO) {
        // The definition has turned the page itself.
        RestartUnroll();
    } else if (result == engine::MENU_NOT_HANDLED) {
        const engine::MenuPage *page = menu_->CurrentPage();
        // A stylus release drops the focus, so a key may come when nothing has it; the first
        // control then takes it back.
        if (page && !page->Focused()) {
            menu_->FocusFirst();
            menu_->Draw();
        }
    } else {
        menu_->Draw();
    }
}

int HelpPage::OnKey(int action, int keyId, int) {
    if (action != engine::KEY_UP || !menu_) return 1;
    if (keyId == engine::KEY_ID_LEFT || keyId == engine::KEY_ID_APP1) {
        if (OnFirstPage()) {
            screen_.PlayPageChangeSound();
            screen_.Request(PAGE_MAIN);
            return 1;
        }
        if (const engine::MenuControl *back = menu_->FindControl(u"BACK")) {
            const engine::MenuPage *page = menu_->CurrentPage();
            // With three or more pictures the key goes straight to the BACK target; with two or
            // fewer it acts as the action key.
            if (page && CountBitmaps(*page) > PLAIN_PAGE_PICTURES) {
                screen_.PlaySound(SELECT_SOUND);
                menu_->GoToPage(TargetOf(*back));
                RestartUnroll();
            } else {
                Send(engine::KEY_ID_ACTION);
            }
            return 1;
        }
        Send(keyId);
        return 1;
    }
    Send(keyId == engine::KEY_ID_RIGHT ? engine::KEY_ID_ACTION : keyId);
    return 1;
}

}  // namespace frontend
