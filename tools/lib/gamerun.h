#pragma once
// The whole program run on a virtual clock, headless or in a window: the given game hooks, a program folder,
// a timed input script, screenshots as PNG files. The game runner and the end-to-end tests
// of the front end use it.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/shell/engine.h"
#include "lib/inputscript.h"

namespace tools {

// The virtual clock of a run starts here; the script's times count from it. The shell makes
// the game at its start-up timer, about 100 ms later: input before then finds no screen.
constexpr uint32_t GAME_RUN_CLOCK_START = 1000000;

struct GameRunOptions {
    std::string programFolder;  // where data.zip and the loose files are (and settings go)
    std::string outFolder = ".";  // where relative screenshot names are written
    // The program's random generator and the scripts' one start from these on every run, so
    // that a run repeats exactly.
    uint32_t seed = 1;
    uint32_t scriptSeed = 0;
    // Called every watchPeriodMs of virtual time from the start while the program runs (the
    // program's state may be read, not changed); the key, stylus and quit events it appends
    // are posted at once, as the script's would be at that time. Null: no watcher.
    std::function<void(uint32_t ms, std::vector<InputEvent> &post)> watch;
    uint32_t watchPeriodMs = 10;
    // Shows the run in a real window, paced so that virtual time passes no faster than real
    // time. The virtual clock still decides every step, so the run is the one a headless run
    // makes; only the window's own events (focus, a close) can differ.
    bool window = false;
};

struct GameRunResult {
    bool ok = false;
    std::string error;                // why it failed
    std::vector<std::string> shots;   // the PNG files written, in order
    uint32_t endMs = 0;               // the virtual time at which the program was closed
    bool closedItself = false;        // the program closed before the input ended
    int exitCode = -1;                // what the program's main body returned
};

// Starts the program with hooks (as the entry does, without the single-instance lock) from
// options.programFolder, plays the script's events at their times after the start, closes the
// program after the last one and returns once it has shut down. A shot is the back buffer of
// the current screen (the device picture when there is no screen). Fails when a shot cannot
// be written or the program ends before the script does. A quit from the watcher closes the
// program as the script's end would.
GameRunResult RunGame(const engine::GameHooks &hooks, const InputScript &script, const GameRunOptions &options);

}  // namespace tools
