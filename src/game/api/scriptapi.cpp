#include "game/api/scriptapi.h"

namespace world {

namespace {

// One row per native, in the order of the signature table, as the natives are written.
const script::ApiEntry NATIVES[] = {
    {nullptr, nullptr, 0},
};

}  // namespace

const script::ApiEntry *MissionScriptApi() { return NATIVES; }

}  // namespace world
