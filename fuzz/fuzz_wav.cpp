// Feeds arbitrary bytes to the sound kit's sample loader (SDL's dummy output), and plays what loads.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/soundkit.h"

namespace {

platform::SoundKit *Kit() {
    static std::unique_ptr<platform::SoundKit> kit = [] {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::unique_ptr<platform::SoundKit> k = platform::CreateSoundKit();
        if (!k->Init(22050, 48)) std::abort();
        return k;
    }();
    return kit.get();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    platform::SoundKit *kit = Kit();
    platform::SoundSample *sample = kit->LoadSample(data, size);
    if (sample) {
        const int channel = kit->PlaySound(-1, sample, true);
        kit->SetLoopMode(channel, true);
        kit->SetPaused(channel, false);
    }
    kit->FreeSample(sample);
    return 0;
}
