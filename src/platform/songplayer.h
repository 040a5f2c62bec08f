#pragma once
// One Extended Module song over libxmp: loaded from a memory image, checked for something to
// play, rendered frame by frame into 16-bit PCM. The sound kit feeds its output from Render on
// the mixer thread; the fuzz target renders with it directly. Not thread-safe: the owner
// serialises every call (the kit holds the audio lock around Render and the settings).

#include <cstddef>
#include <cstdint>

namespace platform {

class SongPlayer {
public:
    SongPlayer();
    ~SongPlayer();
    SongPlayer(const SongPlayer &) = delete;
    SongPlayer &operator=(const SongPlayer &) = delete;

    // Loads the image (the caller keeps it); false when libxmp does not load it. A player
    // loads one image in its life.
    bool Load(const uint8_t *data, size_t size);
    // True when the loaded module has channels, patterns and a non-empty order list: libxmp
    // plays a module without channels as empty frames (a crash in mono output).
    bool Playable() const;

    // (Re)starts the loaded song from its beginning at `rate` Hz, 16-bit signed native,
    // interleaved stereo or mono; false when libxmp refuses.
    bool Start(int rate, bool mono);
    bool Started() const { return started_; }
    // Volume and stereo mix in percent (0 to 100), linear (true) or nearest resampling; they
    // apply now when started and are kept for the next Start.
    void SetSettings(int volumePercent, int mixPercent, bool interpolate);

    // Writes up to `length` bytes of output (the song loops) and returns how many it wrote;
    // the bytes after them are left as they were. Once the player ends or hands back an empty
    // frame the song is over: this and every later call write nothing until the next Start.
    // Each call plays at most length frames, so it always returns.
    int Render(uint8_t *out, int length);
    bool Ended() const { return ended_; }

private:
    void ApplySettings();

    void *context_;  // the xmp_context
    bool loaded_ = false;
    bool started_ = false;
    bool ended_ = false;
    const uint8_t *frame_ = nullptr;  // the frame being handed out, owned by libxmp
    int frameSize_ = 0;
    int consumed_ = 0;
    int volume_ = 100;
    int mix_ = 100;
    bool interpolate_ = false;
};

}  // namespace platform
