// Feeds arbitrary bytes to the sound kit's song loader (SDL's dummy output), and starts what loads.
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
    platform::SoundSong *song = kit->LoadSong(data, size);
    if (song) {
        kit->SetSongVolume(song, 256);
        kit->PlaySong(song);
    }
    kit->FreeSong(song);
    return 0;
}
