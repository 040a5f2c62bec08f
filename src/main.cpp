// The entry: hands the game's hooks to the engine and runs the shell.

#include "engine/shell/engine.h"
#include "engine/shell/shell.h"
#include "demo/testgame.h"
#include "platform/platform.h"

int main() {
    engine::SetGameHooks({demo::CreateGame, demo::DestroyGame, demo::OnLowMemory});
    std::unique_ptr<platform::Platform> platform = platform::Platform::CreateDefault();
    return engine::WinMainBody(*platform);
}
