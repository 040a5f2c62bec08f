#pragma once
// The game's only door to audio: effect samples (WAV files, loaded once and cached by name) on
// free channels, one looping music song at a time, separate effect and music volumes and five
// output quality presets. The output opens while either volume is not 0.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/files/filesource.h"
#include "platform/soundkit.h"

namespace engine {

// One cached effect: the sample is null when its file was missing, so it is looked for once.
struct SampleEntry {
    std::u16string name;
    platform::SoundSample *sample = nullptr;
};

class SoundManager {
public:
    // Loads a whole data file by name into `data`; false when no file source has it.
    using FileLoader = std::function<bool(std::u16string_view name, FileData &data)>;

    static constexpr int QUALITY_COUNT = 5;
    static constexpr int CHANNELS = 48;
    static constexpr int FULL_VOLUME = 256;

    // Closed, both volumes full, quality 0, no song, no remembered music. The manager owns the
    // kit; files come through the engine's file manager, or through `loader` when one is given.
    explicit SoundManager(std::unique_ptr<platform::SoundKit> kit, FileLoader loader = nullptr);
    // Closes the output, freeing every sample and the song.
    ~SoundManager();
    SoundManager(const SoundManager &) = delete;
    SoundManager &operator=(const SoundManager &) = delete;

    // Stores the quality (clamped to 0..4) and both volumes (clamped to 0..256) and opens or
    // closes the output to match; a changed quality reopens an open output.
    void Setup(int quality, int musicVolume, int sfxVolume);
    // Opens the output with the quality's preset (up to 20 tries, 100 ms apart, while the
    // device is busy; one when the kit reports no device at all; it counts as open even when
    // every try failed) and replays the remembered music. The tries block: an owner opens the
    // output after its first frame is shown.
    void Open();
    // Stops and frees the song, frees and forgets every cached sample, closes the output.
    void Close();
    // Opens when closed and a volume is not 0; closes when open and both volumes are 0.
    void UpdateOutput();
    // A changed quality (clamped to 0..4) reopens an open output; a closed one only stores it.
    void SetQuality(int quality);
    // Closes and opens again an open output; the remembered music starts from its beginning.
    void Reopen();

    void SetSfxVolume(int volume);
    // 0 stops and frees the song (its name stays remembered); otherwise the remembered music
    // comes back if it is not playing and the song's volume follows.
    void SetMusicVolume(int volume);

    // Plays an effect once at `volume` (256 = full, scaled by the effect volume) on any channel;
    // returns the channel handle, or -1 when nothing plays.
    int PlaySfx(std::u16string_view name, int volume);
    // As PlaySfx on `channel` (-1: any free one), looping when `loop` is set.
    int PlaySfxEx(std::u16string_view name, int volume, int channel, bool loop);
    // Re-attenuates a playing channel to `volume` scaled by the effect volume.
    void SetChannelVolume(int channel, int volume);
    // The cached entry of `name` (letter case ignored), loading it on first use; the reference
    // stays valid until the output closes.
    const SampleEntry &GetSample(std::u16string_view name);

    // Plays the song file `name` looping at `factor` (256 = full) of the music volume and
    // remembers it; the same name already playing (letter case ignored) continues undisturbed.
    // While closed nothing plays and nothing is remembered.
    void PlayMusic(std::u16string_view name, int factor);
    // Stops and frees the song; its name stays remembered.
    void StopMusic();

    // Silences all effects and the music, keeping their places; Resume continues them.
    void Pause();
    void Resume();

    bool IsOpen() const { return open_; }
    int Quality() const { return quality_; }
    int SfxVolume() const { return sfxVolume_; }
    int MusicVolume() const { return musicVolume_; }
    bool HasSong() const { return song_ != nullptr; }
    const std::optional<std::u16string> &MusicName() const { return musicName_; }
    size_t CachedSampleCount() const { return samples_.size(); }

private:
    struct Preset {
        platform::SoundMixer mixer;
        int rate;
    };
    static const Preset PRESETS[QUALITY_COUNT];

    void FreeSong();

    std::unique_ptr<platform::SoundKit> kit_;
    FileLoader loader_;

    platform::SoundSong *song_ = nullptr;
    std::vector<std::unique_ptr<SampleEntry>> samples_;  // in order of first use
    bool open_ = false;
    int sfxVolume_ = FULL_VOLUME;
    int musicVolume_ = FULL_VOLUME;
    int quality_ = 0;
    std::optional<std::u16string> musicName_;  // the last music asked for while open
    int musicFactor_ = FULL_VOLUME;            // the factor of the last song that loaded
};

}  // namespace engine
