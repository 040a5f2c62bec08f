#pragma once
// The game the program runs: the entry and the game runner take its hooks from here, so both
// start the same program.

#include "demo/testgame.h"
#include "engine/shell/engine.h"

// The demo screens, until the game application and its menu screen take their place.
inline engine::GameHooks ProgramGameHooks() { return {demo::CreateGame, demo::DestroyGame, demo::OnLowMemory}; }
