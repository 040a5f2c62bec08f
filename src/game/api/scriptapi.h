#pragma once
// The table of native functions that mission scripts link against, as the mission registers
// it with its script machine.

#include "script/apientry.h"

namespace world {

// The natives of the mission-script API, ended by an entry with a null name; static storage.
const script::ApiEntry *MissionScriptApi();

}  // namespace world
