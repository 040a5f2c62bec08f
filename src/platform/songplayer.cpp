/*
 * Wraps a libxmp context that moves through three states: created, loaded, started. Load fills the
 * context, Start begins playback, and Render then pulls decoded frames and cuts them into whatever
 * byte counts the caller asks for. The leftover of a frame stays pending between Render calls,
 * tracked by frame_, frameSize_ and consumed_. Settings are stored at once but reach libxmp only
 * while a player is started.
 */
#include "platform/songplayer.h"

#include <xmp.h>

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

xmp_context Context(void *context) { return static_cast<xmp_context>(context); }

}  // namespace

SongPlayer::SongPlayer() : context_(xmp_create_context()) {}

SongPlayer::~SongPlayer() {
    // Teardown mirrors setup: player, then module, then context.
    if (!context_) return;
    if (started_) xmp_end_player(Context(context_));
    if (loaded_) xmp_release_module(Context(context_));
    xmp_free_context(Context(context_));
}

bool SongPlayer::Load(const uint8_t *data, size_t size) {
    // The upper bound keeps the size within a 32-bit long. A failed load leaves loaded_ false, so
    // Load may be tried again.
    if (!context_ || loaded_ || !data || size == 0 || size > 0x7FFFFFFF) return false;
    loaded_ = xmp_load_module_from_memory(Context(context_), data, static_cast<long>(size)) == 0;
    return loaded_;
}

bool SongPlayer::Playable() const {
    if (!loaded_) return false;
    xmp_module_info info{};
    xmp_get_module_info(Context(context_), &info);
    const xmp_module *module = info.mod;
    return module && module->chn > 0 && module->pat > 0 && module->len > 0;
}

bool SongPlayer::Start(int rate, bool mono) {
    if (!loaded_) return false;
    if (started_) xmp_end_player(Context(context_));
    started_ = xmp_start_player(Context(context_), rate, mono ? XMP_FORMAT_MONO : 0) == 0;
    ended_ = false;
    frame_ = nullptr;
    // Equal counters mean nothing is pending, so the next Render fetches a fresh frame instead of
    // reading the previous player's buffer.
    frameSize_ = consumed_ = 0;
    if (started_) ApplySettings();
    return started_;
}

void SongPlayer::SetSettings(int volumePercent, int mixPercent, bool interpolate) {
    volume_ = std::clamp(volumePercent, 0, 100);
    mix_ = std::clamp(mixPercent, 0, 100);
    interpolate_ = interpolate;
    // Before a start the values just wait in the members; Start applies them.
    if (started_) ApplySettings();
}

void SongPlayer::ApplySettings() {
    xmp_set_player(Context(context_), XMP_PLAYER_VOLUME, volume_);
    xmp_set_player(Context(context_), XMP_PLAYER_MIX, mix_);
    xmp_set_player(Context(context_), XMP_PLAYER_INTERP, interpolate_ ? XMP_INTERP_LINEAR : XMP_INTERP_NEAREST);
}

// libxmp's own buffer filler asks for frames until the buffer is full, so a frame of no bytes
// would keep it there for ever; frames are taken here one at a time instead.
int SongPlayer::Render(uint8_t *out, int length) {
    if (!started_ || ended_ || !out || length <= 0) return 0;
    int filled = 0;
    while (filled < length) {
        if (consumed_ == frameSize_) {
            if (xmp_play_frame(Context(context_)) != 0) {
                ended_ = true;
                break;
            }
            xmp_frame_info info{};
            xmp_get_frame_info(Context(context_), &info);
            if (info.buffer_size <= 0 || !info.buffer) {
                ended_ = true;
                break;
            }
            frame_ = static_cast<const uint8_t *>(info.buffer);
            frameSize_ = info.buffer_size;
            consumed_ = 0;
        }
        // Copies the smaller of the space left and the frame bytes left. With 3528-byte frames and
        // a length of 4096, it copies 3528, then 568 of the next frame, leaving 2960 for the next
        // call.
        const int n = std::min(length - filled, frameSize_ - consumed_);
        std::memcpy(out + filled, frame_ + consumed_, static_cast<size_t>(n));
        filled += n;
        consumed_ += n;
    }
    return filled;
}

}  // namespace platform
