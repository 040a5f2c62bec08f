/*
 * Runs a screen that hosts one menu definition in a sprite layer. Keys and stylus points go to the
 * definition as input codes; when it answers MENU_GO it also hands back a command, which is
 * carried out before the page is drawn again. The stack owns the layer and the screen owns the
 * definition, so Leave must take the definition down while its layer still exists.
 */
#include "demo/menudemo.h"

#include <memory>
#include <string>

#include "engine/layers/display.h"
#include "engine/layers/layerstack.h"
#include "engine/ui/menudef.h"
#include "engine/shell/screen.h"
#include "engine/sprite/spritelayer.h"
#include "demo/testgame.h"

namespace demo {

namespace {

using namespace engine;

MenuDef *g_menu = nullptr;

class MenuDemoScreen final : public Screen {
public:
    explicit MenuDemoScreen(DisplaySurface *display) : Screen(display, "MENUS") {}

    void Enter(int) override {
        stack_ = CreateFullStack();
        layer_ = new SpriteLayer();
        stack_->AddLayer(layer_, 1);
        menu_ = std::make_unique<MenuDef>(layer_, u"ui\\menudemo.def");
        // The variables get their values before the first Draw, so the page never shows others.
        Reset();
        menu_->Draw();
        menu_->FocusFirst();
        menu_->Draw();
        g_menu = menu_.get();
    }

    void Leave() override {
        // Cleared first, so CurrentMenuDemo cannot hand out a definition that is being taken down.
        g_menu = nullptr;
        menu_->FreeSprites();
        menu_.reset();
        RemoveStack(stack_);  // deletes the layer and what the page put into it
        stack_ = nullptr;
        layer_ = nullptr;
    }

    int OnKey(int action, int keyId, int) override {
        if (action != KEY_DOWN) return 1;
        if (keyId == KEY_ID_BACKSPACE) {
            SwitchToNextDemoScreen();
            return 1;
        }
        std::u16string command;
        const int result = menu_->HandleInput(MENU_KEY, keyId, &command);
        // Runs before the Draw below, so values changed by the command show in the same redraw.
        if (result == MENU_GO) Command(command);
        const MenuPage *page = menu_->CurrentPage();  // null for a definition without pages
        // A stylus release drops the focus. The next key the page does not handle brings it back
        // to the first item.
        if (result == MENU_NOT_HANDLED && page && !page->Focused()) menu_->FocusFirst();
        menu_->Draw();
        return 1;
    }

    int OnStylus(int action, int x, int y) override {
        // Makes the point relative to the layer and packs both coordinates into the single int
        // that HandleInput takes.
        const int point = static_cast<int>(MenuPoint(x - layer_->X(), y - layer_->Y()));
        if (action == STYLUS_DOWN || action == STYLUS_MOVE) {
            // Dragging can send many moves, so the page is drawn again just when the focus
            // changed.
            if (menu_->HandleInput(MENU_FOCUS_AT, point, nullptr) == MENU_REDRAW) menu_->Draw();
            return 1;
        }
        if (action == STYLUS_UP) {
            menu_->HandleInput(MENU_DROP_FOCUS, 0, nullptr);
            std::u16string command;
            if (menu_->HandleInput(MENU_TAP, point, &command) == MENU_GO) Command(command);
            // Drawn whatever the tap returned, because the focus was dropped above.
            menu_->Draw();
        }
        return 1;
    }

private:
    // The page's values as the screen starts them.
    void Reset() {
        *menu_->GetVariableSlot(u"Sound") = 1;
        *menu_->GetVariableSlot(u"Level") = 0;
        *menu_->GetVariableSlot(u"Detail") = 1;
        *menu_->GetVariableSlot(u"Control") = 0;
        *menu_->GetVariableSlot(u"Volume") = 5;
    }

    // Commands other than *RESET are ignored.
    void Command(const std::u16string &command) {
        if (command == u"*RESET") Reset();
    }

    LayerStack *stack_ = nullptr;
    SpriteLayer *layer_ = nullptr;
    std::unique_ptr<MenuDef> menu_;
};

}  // namespace

engine::Screen *MakeMenuDemoScreen(engine::DisplaySurface *display) { return new MenuDemoScreen(display); }

MenuDef *CurrentMenuDemo() { return g_menu; }

}  // namespace demo
