// The entry: hands the game's hooks to the engine and runs the shell.

#include "engine/engine.h"
#include "engine/shell.h"
#include "frontend/testgame.h"
#include "platform/platform.h"

int main() {
    engine::SetGameHooks({frontend::CreateGame, frontend::DestroyGame, frontend::OnLowMemory});
    std::unique_ptr<platform::Platform> platform = platform::Platform::CreateDefault();
    return engine::WinMainBody(*platform);
}
