/*
 * Supplies a sound kit whose start always succeeds, with no device behind it.
 */
#include "platform/nullsoundkit.h"

namespace platform {

bool NullSoundKit::Init(int, int) { return true; }

std::unique_ptr<SoundKit> CreateNullSoundKit() { return std::make_unique<NullSoundKit>(); }

}  // namespace platform
