#pragma once
// What a page not built yet shows: the menu background with the page's name, so that the
// bar's Exit and the back keys can be seen leading away from it again. The pages still to be
// built derive from it until they have their own contents.

#include <string>

#include "frontend/menu/menupage.h"

namespace engine {
class SpriteLayer;
}

namespace frontend {

class PlaceholderPage : public MenuPage {
public:
    static constexpr uint32_t LAYER_Z = 100;

    // name is the caption (not owned; a literal).
    PlaceholderPage(MenuScreen &screen, int id, const char *name) : MenuPage(screen, id), name_(name) {}
    ~PlaceholderPage() override;

    // The background and the caption join the stack; Leave takes them out.
    void Enter(int arg) override;
    void Leave() override;

    engine::SpriteLayer *Layer() const { return layer_; }

private:
    const char *name_;
    engine::SpriteLayer *layer_ = nullptr;
};

}  // namespace frontend
