#pragma once
// The settings page: volumes, sound quality, detail and control options.
// Not built yet: the page shows the background and its name and reacts to nothing; the
// screen's page machine, its Exit and Next buttons and the back keys already lead to and from
// it. Its own fields, layers and handlers go into this class (and out of PlaceholderPage).

#include "frontend/menu/pages/placeholderpage.h"

namespace frontend {

class SettingsPage : public PlaceholderPage {
public:
    explicit SettingsPage(MenuScreen &screen) : PlaceholderPage(screen, PAGE_SETTINGS, "Settings") {}
};

}  // namespace frontend
