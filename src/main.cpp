// The entry: hands the game's hooks to the engine and runs the shell.

#include "engine/shell/engine.h"
#include "engine/shell/shell.h"
#include "platform/platform.h"
#include "programhooks.h"

int main() {
    engine::SetGameHooks(ProgramGameHooks());
    std::unique_ptr<platform::Platform> platform = platform::Platform::CreateDefault();
    return engine::WinMainBody(*platform);
}
