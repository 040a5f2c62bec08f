#pragma once
// The sound kit: the audio services the sound manager calls. Effect samples play on numbered
// channels; one module song at a time is mixed into the same output. The real kit mixes on
// SDL2_mixer's audio thread and never calls back into the program. Every operation is called
// from the main thread, and every operation is a safe no-op (null, -1 or false) while the
// output is not open, including after an output that failed to open.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

// Opaque handles of loaded sounds; the kit owns what they point to until they are freed.
struct SoundSample;
struct SoundSong;

// How the output mixes: mono or the device's stereo, plain or interpolated resampling.
enum class SoundMixer { Auto, QualityAuto, Mono, QualityMono };

// The format a loaded song came from.
enum class SongType { None, Mod, S3m, Xm, It };

class SoundKit {
public:
    virtual ~SoundKit() = default;

    // The mixer kind and the output buffer length used by the next Init.
    virtual void SetMixer(SoundMixer mixer) = 0;
    virtual void SetBufferSize(int milliseconds) = 0;
    // Opens the output at about `rate` Hz with `channels` effect channels (1 to 256); true on
    // success. Both activity switches start active.
    virtual bool Init(int rate, int channels) = 0;
    // Closes the output: channels stop, the song stops; loaded samples and songs stay valid
    // handles that only Free* accepts.
    virtual void Close() = 0;
    // Blocks the calling thread for `milliseconds` (the pause between retries of Init).
    virtual void Sleep(int milliseconds) = 0;
    // True after an Init that failed because the platform reports no audio output device at
    // all, so that trying again cannot help (a busy device is not missing); false otherwise.
    virtual bool OutputDeviceMissing() const { return false; }

    // Loads a RIFF WAV image; the caller keeps the image, which is no longer needed afterwards.
    // Null when the output is closed or the image is not a WAV the kit can play.
    virtual SoundSample *LoadSample(const uint8_t *data, size_t size) = 0;
    // Frees a sample (null is accepted); channels still playing it stop.
    virtual void FreeSample(SoundSample *sample) = 0;

    // Starts `sample` from its beginning on `channel` (a channel index or handle; -1 takes a
    // free channel) and returns the channel's handle, or -1 when nothing plays. A handle names
    // one start of one channel: once the channel starts another sound, the old handle is ignored.
    virtual int PlaySound(int channel, SoundSample *sample, bool paused) = 0;
    // Loop (true) or play once; takes effect on a channel started paused and not resumed since.
    virtual bool SetLoopMode(int handle, bool loop) = 0;
    // Channel volume, 0 (silent) to 256 (full); values beyond are clamped.
    virtual bool SetVolume(int handle, int volume) = 0;
    virtual bool SetPaused(int handle, bool paused) = 0;
    // True while the handle's sound is playing or paused (not finished, stopped or replaced).
    virtual bool IsPlaying(int handle) const = 0;

    // Loads an Extended Module image (the caller keeps the image); it plays looping. Null
    // when the output is closed, the image does not load, or the module has nothing to play
    // (no channels, patterns or orders). A song whose player ends falls silent.
    virtual SoundSong *LoadSong(const uint8_t *data, size_t size) = 0;
    // Frees a song (null is accepted), stopping it first when it plays.
    virtual void FreeSong(SoundSong *song) = 0;
    // Starts `song` from its beginning as the one song that plays.
    virtual bool PlaySong(SoundSong *song) = 0;
    virtual void StopAllSongs() = 0;
    // Song volume, 0 to 256 (full).
    virtual bool SetSongVolume(SoundSong *song, int volume) = 0;
    // Stereo separation of the song's channels, 0 (mono) to 1 (full).
    virtual bool SetPanSeparation(SoundSong *song, float separation) = 0;
    virtual SongType GetSongType(const SoundSong *song) const = 0;

    // Switches all effect channels, or the music, between mixing (true) and silence (false);
    // paused sounds keep their place and continue on reactivation.
    virtual void SetSfxActive(bool active) = 0;
    virtual void SetMusicActive(bool active) = 0;
};

// The kit over SDL2_mixer (effect channels) and libxmp (the song, fed through the mixer's
// music hook). Opens SDL's audio subsystem itself; only one such kit may be open at a time.
std::unique_ptr<SoundKit> CreateSoundKit();

}  // namespace platform
