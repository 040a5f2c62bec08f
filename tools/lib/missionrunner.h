#pragma once
// The headless mission runner: plays a mission definition for a number of scene frames with a
// fixed seed, without a battle screen (a tracing battle host stands in) and with a silent
// sound kit, renders every frame into an off-screen target (so it draws the same random
// numbers as the game) and writes a trace: every script callback with its frame, arguments and
// result, the ticker and radio lines as the cockpit would show them, the battle host's calls,
// and the final pending result. The same seed and input give the same trace on every run.
//
// The player ship gets the bays a battle gives it: the laser gun and the mission's default
// units, each missile loaded to its capacity.
//
// Control file: one event a line, applied before that frame's update; '#' starts a comment
// line.
//   "<frame> down <bit>", "<frame> up <bit>": a key of the player (bit: the value of the
//     control bit, decimal or 0x hexadecimal), sent as a key message;
//   "<frame> stylus <x> <y> <offset x> <offset y>": the stylus steering from then on (x and y
//     from -1 to 1, the offset from the steering centre in pixels; all 0: not steering);
//   "<frame> autofire 0|1": the cockpit's auto-fire switch.

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class FileManager;
}

namespace tools {

struct MissionRunOptions {
    std::string missionFile;  // data-set name of the mission definition
    int frames = 2000;
    uint32_t seed = 1;
    int difficulty = 0;
    std::string controls;  // the control file's text (may be empty)
    bool traceWorld = false;  // also the ships' states, targets, shots, hits and deaths (worldtrace.h)
};

struct MissionRunResult {
    bool loaded = false;      // the mission definition was read
    bool started = false;     // the player was placed (else only the script runs)
    int framesPlayed = 0;
    int32_t missionOver = 0;  // the result handed to the battle host, 0 when none
    int32_t pendingResult = 0;
    std::vector<std::string> trace;
    std::string error;  // why nothing ran (no mission file, a bad control line)

    std::string Text() const;  // the trace, one line each, ended by a line feed
};

// Plays the mission from the files of the manager. The program's random generator is seeded
// and the scripts' generator reset first.
MissionRunResult RunMission(engine::FileManager &files, const MissionRunOptions &options);

}  // namespace tools
