// Feeds arbitrary bytes to the song player the sound kit uses, and renders a few buffers of
// every module it would play, in mono and in stereo, so that faults of playing show as well as
// faults of loading.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/songplayer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    constexpr int BUFFERS = 4;
    constexpr int BUFFER_BYTES = 4096;
    std::vector<uint8_t> out(BUFFER_BYTES);
    for (const bool mono : {true, false}) {
        platform::SongPlayer player;
        if (!player.Load(data, size) || !player.Playable()) return 0;
        if (!player.Start(22050, mono)) continue;
        player.SetSettings(100, 100, mono);
        for (int i = 0; i < BUFFERS && !player.Ended(); ++i) player.Render(out.data(), BUFFER_BYTES);
    }
    return 0;
}
