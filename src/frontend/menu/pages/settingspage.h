#pragma once
// The settings page: volumes, sound quality, detail and control options.
// Not built yet: the page shows nothing and reacts to nothing; the screen's page machine,
// its Exit and Next buttons and the back keys already lead to and from it. Its own fields,
// layers and handlers go into this class.

#include "frontend/menu/menupage.h"

namespace frontend {

class SettingsPage : public MenuPage {
public:
    explicit SettingsPage(MenuScreen &screen) : MenuPage(screen, PAGE_SETTINGS) {}
};

}  // namespace frontend
