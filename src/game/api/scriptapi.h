#pragma once
// The table of native functions that mission scripts link against, as the mission registers
// it with its script machine.

#include <cstdint>

#include "script/apientry.h"

namespace world {

// The natives of the mission-script API, ended by an entry with a null name; static storage.
const script::ApiEntry *MissionScriptApi();

// The state of the scripts' Rand and Seed generator (0 when the program starts); a runner
// that plays several missions in one process resets it to repeat them.
void SetScriptRandState(uint32_t state);

}  // namespace world
