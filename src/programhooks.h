#pragma once
// The game the program runs: the entry and the game runner take its hooks from here, so both
// start the same program.

#include "engine/shell/engine.h"
#include "frontend/app/gameapp.h"
#include "frontend/menu/menuscreen.h"

namespace program_hooks {

// The game with the screens built so far: their makers are installed, then the application.
inline int CreateGame() {
    frontend::GameScreenMakers makers = frontend::CurrentGameScreenMakers();
    makers.makeMenuScreen = frontend::MakeMenuScreen;
    frontend::SetGameScreenMakers(makers);
    return frontend::CreateGame();
}

}  // namespace program_hooks

inline engine::GameHooks ProgramGameHooks() {
    return {program_hooks::CreateGame, frontend::DestroyGame, frontend::OnLowMemory};
}
