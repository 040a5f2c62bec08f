#include "platform/soundkit.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <xmp.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/songplayer.h"

namespace platform {

struct SoundSample {
    Mix_Chunk *chunk;
};

struct SoundSong {
    std::unique_ptr<SongPlayer> player;
    SongType type;
    int volume;      // 0..256
    int separation;  // percent of full stereo separation
};

namespace {

// A channel handle: the channel index in the low bits, the channel's start count above them,
// kept positive so that -1 stays "nothing".
constexpr int INDEX_BITS = 8;
constexpr int MAX_CHANNELS = 1 << INDEX_BITS;
constexpr uint32_t GENERATION_MASK = 0x7FFFFF;
// SDL numbers opened output devices from 2 (1 is the legacy device) within a small table.
constexpr int DEVICE_IDS = 32;

constexpr char WAVE_RIFF[] = "RIFF";
constexpr char WAVE_ID[] = "WAVE";
constexpr char MODULE_ID[] = "Extended Module: ";

uint32_t Read32(const uint8_t *p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// True when every chunk after the RIFF header fits in the image. SDL sizes its buffers from
// the declared chunk lengths, so a damaged length would have it reserve gigabytes.
bool RiffChunksFit(const uint8_t *data, size_t size) {
    size_t at = 12;
    while (size - at >= 8) {
        const uint32_t length = Read32(data + at + 4);
        if (length > size - at - 8) return false;
        at += 8 + length;
        if (length & 1) {
            if (at == size) break;  // the last chunk's pad byte may be missing
            ++at;
        }
    }
    return true;
}

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Holds the output device's lock: the mixer thread runs its callback (our music feed included)
// only while it holds the same lock, so nothing it reads changes under it. SDL's lock is
// recursive, so SDL_mixer calls made while holding it are fine.
class AudioLock {
public:
    explicit AudioLock(SDL_AudioDeviceID device) : device_(device) {
        if (device_ != 0) SDL_LockAudioDevice(device_);
    }
    ~AudioLock() {
        if (device_ != 0) SDL_UnlockAudioDevice(device_);
    }
    AudioLock(const AudioLock &) = delete;
    AudioLock &operator=(const AudioLock &) = delete;

private:
    SDL_AudioDeviceID device_;
};

// Sends stderr to /dev/null for its lifetime, unless MORVANE_DEBUG is set: the audio libraries
// report every failed device open there (ALSA prints a dozen lines per try on a machine without
// a sound card).
class QuietStderr {
public:
    QuietStderr() {
        const char *debug = std::getenv("MORVANE_DEBUG");
        if (debug && *debug && std::strcmp(debug, "0") != 0) return;
        std::fflush(stderr);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null < 0) return;
        saved_ = ::dup(STDERR_FILENO);
        if (saved_ >= 0 && ::dup2(null, STDERR_FILENO) < 0) {
            ::close(saved_);
            saved_ = -1;
        }
        ::close(null);
    }
    ~QuietStderr() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    QuietStderr(const QuietStderr &) = delete;
    QuietStderr &operator=(const QuietStderr &) = delete;

private:
    int saved_ = -1;
};

class MixerSoundKit final : public SoundKit {
public:
    ~MixerSoundKit() override { Close(); }

    void SetMixer(SoundMixer mixer) override { mixer_ = mixer; }
    void SetBufferSize(int milliseconds) override { bufferMs_ = Clamp(milliseconds, 1, 1000); }
    bool Init(int rate, int channels) override;
    void Close() override;
    void Sleep(int milliseconds) override { SDL_Delay(static_cast<Uint32>(std::max(milliseconds, 0))); }
    bool OutputDeviceMissing() const override { return deviceMissing_; }

    SoundSample *LoadSample(const uint8_t *data, size_t size) override;
    void FreeSample(SoundSample *sample) override;
    int PlaySound(int channel, SoundSample *sample, bool paused) override;
    bool SetLoopMode(int handle, bool loop) override;
    bool SetVolume(int handle, int volume) override;
    bool SetPaused(int handle, bool paused) override;
    bool IsPlaying(int handle) const override;

    SoundSong *LoadSong(const uint8_t *data, size_t size) override;
    void FreeSong(SoundSong *song) override;
    bool PlaySong(SoundSong *song) override;
    void StopAllSongs() override;
    bool SetSongVolume(SoundSong *song, int volume) override;
    bool SetPanSeparation(SoundSong *song, float separation) override;
    SongType GetSongType(const SoundSong *song) const override { return song ? song->type : SongType::None; }

    void SetSfxActive(bool active) override;
    void SetMusicActive(bool active) override;

private:
    struct Channel {
        uint32_t generation = 0;
        bool userPaused = false;  // paused by its owner, stays paused when effects reactivate
        bool fresh = false;       // started paused and not resumed since: still at its start
        bool loop = false;
    };

    static void FeedMusic(void *kit, Uint8 *stream, int length);
    static SDL_AudioDeviceID FindOpenedDevice(const std::vector<SDL_AudioStatus> &before);
    static std::vector<SDL_AudioStatus> DeviceStatuses();

    int ChannelOf(int handle) const;
    void ApplySongSettings(SoundSong *song) const;
    bool StereoMixer() const { return mixer_ == SoundMixer::Auto || mixer_ == SoundMixer::QualityAuto; }
    bool QualityMixer() const { return mixer_ == SoundMixer::QualityAuto || mixer_ == SoundMixer::QualityMono; }

    SoundMixer mixer_ = SoundMixer::Auto;
    int bufferMs_ = 75;

    bool open_ = false;
    bool deviceMissing_ = false;
    SDL_AudioDeviceID device_ = 0;
    int rate_ = 0;
    int outputChannels_ = 0;
    int channelCount_ = 0;
    // Generations survive closing, so a handle from before a reopen never names a new sound.
    std::vector<Channel> channels_ = std::vector<Channel>(MAX_CHANNELS);
    bool sfxActive_ = true;

    // Read by the mixer thread in FeedMusic; changed only under the audio lock.
    bool musicActive_ = true;
    SoundSong *current_ = nullptr;
};

std::vector<SDL_AudioStatus> MixerSoundKit::DeviceStatuses() {
    std::vector<SDL_AudioStatus> statuses(DEVICE_IDS, SDL_AUDIO_STOPPED);
    for (int id = 2; id < static_cast<int>(statuses.size()); ++id)
        statuses[id] = SDL_GetAudioDeviceStatus(static_cast<SDL_AudioDeviceID>(id));
    return statuses;
}

// SDL_mixer does not tell which device it opened; it is the one that changed from stopped to
// playing across Mix_OpenAudioDevice.
SDL_AudioDeviceID MixerSoundKit::FindOpenedDevice(const std::vector<SDL_AudioStatus> &before) {
    const std::vector<SDL_AudioStatus> after = DeviceStatuses();
    SDL_AudioDeviceID found = 0;
    for (size_t id = 2; id < after.size(); ++id) {
        if (before[id] != SDL_AUDIO_STOPPED || after[id] == SDL_AUDIO_STOPPED) continue;
        if (found != 0) return 0;  // ambiguous: another device opened meanwhile
        found = static_cast<SDL_AudioDeviceID>(id);
    }
    return found;
}

bool MixerSoundKit::Init(int rate, int channels) {
    Close();
    QuietStderr quiet;
    deviceMissing_ = false;
    // No audio driver at all, or one that lists no output device: no retry can open one.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        deviceMissing_ = true;
        return false;
    }
    const bool listsNoDevice = SDL_GetNumAudioDevices(0) == 0;
    // SDL_mixer marks a paused channel with the current tick, so a pause at tick 0 would read
    // as "not paused"; the clock starts with SDL's first subsystem.
    while (SDL_GetTicks() == 0) SDL_Delay(1);

    int samples = 256;
    const int wanted = Clamp(rate, XMP_MIN_SRATE, XMP_MAX_SRATE) * bufferMs_ / 1000;
    while (samples < wanted) samples *= 2;

    const std::vector<SDL_AudioStatus> before = DeviceStatuses();
    if (Mix_OpenAudioDevice(Clamp(rate, XMP_MIN_SRATE, XMP_MAX_SRATE), AUDIO_S16SYS, StereoMixer() ? 2 : 1,
                            samples, nullptr, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        deviceMissing_ = listsNoDevice;
        return false;
    }
    Uint16 format = 0;
    device_ = FindOpenedDevice(before);
    if (device_ == 0 || Mix_QuerySpec(&rate_, &format, &outputChannels_) == 0 || format != AUDIO_S16SYS ||
        rate_ < XMP_MIN_SRATE || rate_ > XMP_MAX_SRATE || outputChannels_ < 1 || outputChannels_ > 2) {
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        device_ = 0;
        return false;
    }

    channelCount_ = Mix_AllocateChannels(Clamp(channels, 1, MAX_CHANNELS));
    Mix_Volume(-1, MIX_MAX_VOLUME);
    for (Channel &c : channels_) c.userPaused = c.fresh = c.loop = false;
    sfxActive_ = true;
    musicActive_ = true;
    current_ = nullptr;
    Mix_HookMusic(&MixerSoundKit::FeedMusic, this);
    open_ = true;
    return true;
}

void MixerSoundKit::Close() {
    if (!open_) return;
    // After the unhook returns the feed no longer runs, so the song is out of the mixer's hands.
    Mix_HookMusic(nullptr, nullptr);
    Mix_HaltChannel(-1);
    current_ = nullptr;
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    device_ = 0;
    open_ = false;
    channelCount_ = 0;
}

SoundSample *MixerSoundKit::LoadSample(const uint8_t *data, size_t size) {
    if (!open_ || !data || size < 12 || size > INT32_MAX) return nullptr;
    if (std::memcmp(data, WAVE_RIFF, 4) != 0 || std::memcmp(data + 8, WAVE_ID, 4) != 0) return nullptr;
    if (!RiffChunksFit(data, size)) return nullptr;
    SDL_RWops *source = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (!source) return nullptr;
    Mix_Chunk *chunk = Mix_LoadWAV_RW(source, 1);  // converted to the output format: a copy
    if (!chunk) return nullptr;
    return new SoundSample{chunk};
}

void MixerSoundKit::FreeSample(SoundSample *sample) {
    if (!sample) return;
    Mix_FreeChunk(sample->chunk);  // halts the channels that play it
    delete sample;
}

int MixerSoundKit::ChannelOf(int handle) const {
    if (!open_ || handle < 0) return -1;
    const int index = handle & (MAX_CHANNELS - 1);
    if (index >= channelCount_) return -1;
    if (channels_[index].generation != (static_cast<uint32_t>(handle) >> INDEX_BITS)) return -1;
    return index;
}

int MixerSoundKit::PlaySound(int channel, SoundSample *sample, bool paused) {
    if (!open_ || !sample) return -1;
    int wanted = -1;
    if (channel >= 0) {
        wanted = channel & (MAX_CHANNELS - 1);
        if (wanted >= channelCount_) return -1;
    } else if (channel != -1) {
        return -1;
    }
    // Start and pause under the lock, so the mixer never sees the sound before its owner
    // has set it up.
    AudioLock lock(device_);
    const int index = Mix_PlayChannel(wanted, sample->chunk, 0);
    if (index < 0 || index >= channelCount_) return -1;
    Mix_Pause(index);
    Channel &c = channels_[index];
    c.generation = (c.generation + 1) & GENERATION_MASK;
    c.userPaused = paused;
    c.fresh = paused;
    c.loop = false;
    if (!paused && sfxActive_) Mix_Resume(index);
    return static_cast<int>((c.generation << INDEX_BITS) | static_cast<uint32_t>(index));
}

bool MixerSoundKit::SetLoopMode(int handle, bool loop) {
    const int index = ChannelOf(handle);
    if (index < 0) return false;
    Channel &c = channels_[index];
    if (!c.fresh) return false;
    if (c.loop == loop) return true;
    // SDL_mixer fixes the loop count at the start; the channel is still at its start, paused,
    // so starting it again with the new count changes nothing else.
    AudioLock lock(device_);
    Mix_Chunk *chunk = Mix_GetChunk(index);
    if (!chunk || Mix_PlayChannel(index, chunk, loop ? -1 : 0) != index) return false;
    Mix_Pause(index);
    c.loop = loop;
    return true;
}

bool MixerSoundKit::SetVolume(int handle, int volume) {
    const int index = ChannelOf(handle);
    if (index < 0) return false;
    Mix_Volume(index, Clamp(volume, 0, 256) * MIX_MAX_VOLUME / 256);
    return true;
}

bool MixerSoundKit::SetPaused(int handle, bool paused) {
    const int index = ChannelOf(handle);
    if (index < 0) return false;
    Channel &c = channels_[index];
    c.userPaused = paused;
    if (paused) {
        Mix_Pause(index);
    } else {
        c.fresh = false;
        if (sfxActive_) Mix_Resume(index);
    }
    return true;
}

bool MixerSoundKit::IsPlaying(int handle) const {
    const int index = ChannelOf(handle);
    return index >= 0 && Mix_Playing(index) != 0;
}

// Loading and starting run outside the audio lock: the mixer never reads a song that is not
// the current one, and the lock is held only for bounded work.
SoundSong *MixerSoundKit::LoadSong(const uint8_t *data, size_t size) {
    if (!open_ || !data || size < sizeof(MODULE_ID) - 1 || size > INT32_MAX) return nullptr;
    if (std::memcmp(data, MODULE_ID, sizeof(MODULE_ID) - 1) != 0) return nullptr;
    auto player = std::make_unique<SongPlayer>();
    if (!player->Load(data, size) || !player->Playable()) return nullptr;
    return new SoundSong{std::move(player), SongType::Xm, 256, 100};
}

void MixerSoundKit::FreeSong(SoundSong *song) {
    if (!song) return;
    {
        AudioLock lock(device_);
        if (current_ == song) current_ = nullptr;
    }
    delete song;
}

void MixerSoundKit::ApplySongSettings(SoundSong *song) const {
    song->player->SetSettings(song->volume * 100 / 256, song->separation, QualityMixer());
}

bool MixerSoundKit::PlaySong(SoundSong *song) {
    if (!open_ || !song) return false;
    {
        AudioLock lock(device_);
        if (current_ == song) current_ = nullptr;
    }
    ApplySongSettings(song);
    if (!song->player->Start(rate_, outputChannels_ == 1)) return false;
    AudioLock lock(device_);
    current_ = song;
    return true;
}

void MixerSoundKit::StopAllSongs() {
    if (!open_) return;
    AudioLock lock(device_);
    current_ = nullptr;
}

bool MixerSoundKit::SetSongVolume(SoundSong *song, int volume) {
    if (!open_ || !song) return false;
    AudioLock lock(device_);
    song->volume = Clamp(volume, 0, 256);
    ApplySongSettings(song);
    return true;
}

bool MixerSoundKit::SetPanSeparation(SoundSong *song, float separation) {
    if (!open_ || !song || !(separation == separation)) return false;
    AudioLock lock(device_);
    song->separation = Clamp(static_cast<int>(std::clamp(separation, 0.0f, 1.0f) * 100.0f + 0.5f), 0, 100);
    ApplySongSettings(song);
    return true;
}

void MixerSoundKit::SetSfxActive(bool active) {
    if (!open_) return;
    AudioLock lock(device_);
    sfxActive_ = active;
    if (!active) {
        Mix_Pause(-1);
        return;
    }
    for (int i = 0; i < channelCount_; ++i)
        if (!channels_[i].userPaused) Mix_Resume(i);
}

void MixerSoundKit::SetMusicActive(bool active) {
    if (!open_) return;
    AudioLock lock(device_);
    musicActive_ = active;
}

// The mixer's music hook, on the mixer thread with the audio lock held; the stream arrives
// silent, so an inactive, absent or ended song leaves silence.
void MixerSoundKit::FeedMusic(void *kit, Uint8 *stream, int length) {
    const MixerSoundKit *self = static_cast<const MixerSoundKit *>(kit);
    if (self->musicActive_ && self->current_) self->current_->player->Render(stream, length);
}

}  // namespace

std::unique_ptr<SoundKit> CreateSoundKit() { return std::make_unique<MixerSoundKit>(); }

}  // namespace platform
