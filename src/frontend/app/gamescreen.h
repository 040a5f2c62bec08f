#pragma once
// The application's two screens, as the application sees them: a screen that runs in a game
// mode (the menu screen: the mode chosen in the menus; the battle screen: the mode of the
// battle in progress), and the seam through which GameApp::Init makes them.

#include "engine/shell/screen.h"

namespace frontend {

// Game modes: 0 none, 1 campaign, 2 replay, 3 survival.
enum GameModeId : int { GAME_MODE_NONE = 0, GAME_MODE_CAMPAIGN = 1, GAME_MODE_REPLAY = 2, GAME_MODE_SURVIVAL = 3 };

class GameScreen : public engine::Screen {
public:
    using engine::Screen::Screen;
    int GameMode = GAME_MODE_NONE;
};

// How GameApp::Init makes the menu screen ("MENUSCREEN") and the battle screen ("Battle") on
// the display. The menu and battle screens install their makers here; a maker left null
// makes no screen, so the application builds and runs (and tests reach it) without them.
struct GameScreenMakers {
    GameScreen *(*makeMenuScreen)(engine::DisplaySurface *display) = nullptr;
    GameScreen *(*makeBattleScreen)(engine::DisplaySurface *display) = nullptr;
    // The battle screen's own set-up after it is made (nothing by default).
    void (*initBattleScreen)(GameScreen *battle) = nullptr;
};
void SetGameScreenMakers(const GameScreenMakers &makers);
const GameScreenMakers &CurrentGameScreenMakers();

}  // namespace frontend
