#pragma once
// The pilot page: the pilot records, a new pilot, the statistics.
// Not built yet: the page shows the background and its name and reacts to nothing; the
// screen's page machine, its Exit and Next buttons and the back keys already lead to and from
// it. Its own fields, layers and handlers go into this class (and out of PlaceholderPage).

#include "frontend/menu/pages/placeholderpage.h"

namespace frontend {

class PilotPage : public PlaceholderPage {
public:
    explicit PilotPage(MenuScreen &screen) : PlaceholderPage(screen, PAGE_PILOTS, "Pilots") {}
};

}  // namespace frontend
