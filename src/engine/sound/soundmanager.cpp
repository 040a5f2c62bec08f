/*
 * Plays effects and one song through a sound kit, opening the output while either volume is above
 * 0 and closing it when both are 0. The setters store a clamped value and let UpdateOutput open or
 * close to match. Close drops every handle the kit gave out but keeps the music's name and factor,
 * from which Open starts the song again. Effects go through a cache of samples that lasts until
 * the next Close.
 */
#include "engine/sound/soundmanager.h"

#include <utility>

#include "engine/core/refusal.h"
#include "engine/files/filemanager.h"
#include "engine/core/textutil.h"

namespace engine {

namespace {

constexpr int BUFFER_MS = 75;
// With 20 tries and a pause before each but the first, the pauses add up to at most 19 * 100 ms =
// 1.9 s.
constexpr int OPEN_TRIES = 20;
constexpr int RETRY_DELAY_MS = 100;
constexpr float MODULE_PAN_SEPARATION = 0.85f;

int ClampQuality(int q) { return q < 0 ? 0 : (q >= SoundManager::QUALITY_COUNT ? SoundManager::QUALITY_COUNT - 1 : q); }
int ClampVolume(int v) { return v < 0 ? 0 : (v > SoundManager::FULL_VOLUME ? SoundManager::FULL_VOLUME : v); }

bool LoadThroughEngine(std::u16string_view name, FileData &data) {
    FileManager *files = EngineFileManager();
    return files && files->LoadFile(name, data) == FILE_OK;
}

// A stored volume applied to a requested one: truncating toward zero, at most full.
int Scale(int stored, int requested) {
    // Stored 128 and requested 200 give 25600 / 256 = 100; small products vanish, as 10 * 20 / 256
    // gives 0.
    const int v = stored * requested / SoundManager::FULL_VOLUME;
    return v > SoundManager::FULL_VOLUME ? SoundManager::FULL_VOLUME : v;
}

}  // namespace

// Indexed by quality_, which ClampQuality keeps within the table.
const SoundManager::Preset SoundManager::PRESETS[QUALITY_COUNT] = {
    {platform::SoundMixer::Mono, 11025},
    {platform::SoundMixer::Mono, 22050},
    {platform::SoundMixer::QualityMono, 22050},
    {platform::SoundMixer::Auto, 22050},
    {platform::SoundMixer::QualityAuto, 44100},
};

SoundManager::SoundManager(std::unique_ptr<platform::SoundKit> kit, FileLoader loader)
    : kit_(std::move(kit)), loader_(loader ? std::move(loader) : FileLoader(LoadThroughEngine)) {}

SoundManager::~SoundManager() {
    if (open_) Close();
}

void SoundManager::Setup(int quality, int musicVolume, int sfxVolume) {
    quality = ClampQuality(quality);
    if (!open_) {
        // All three values are stored before UpdateOutput, so that Open picks the right preset and
        // restarts the music at the new volume.
        quality_ = quality;
        musicVolume_ = ClampVolume(musicVolume);
        sfxVolume_ = ClampVolume(sfxVolume);
        UpdateOutput();
        return;
    }
    if (quality != quality_) {
        Close();
        quality_ = quality;
        Open();
    }
    SetMusicVolume(musicVolume);
    sfxVolume_ = ClampVolume(sfxVolume);
    UpdateOutput();
}

void SoundManager::Open() {
    const Preset &preset = PRESETS[quality_];
    kit_->SetMixer(preset.mixer);
    kit_->SetBufferSize(BUFFER_MS);
    for (int attempt = 0; attempt < OPEN_TRIES; ++attempt) {
        if (attempt > 0) kit_->Sleep(RETRY_DELAY_MS);
        if (kit_->Init(preset.rate, CHANNELS)) break;
        // Retries wait for a busy device; with no device at all they would only hold the
        // program up.
        if (kit_->OutputDeviceMissing()) break;
    }
    // A kit that never opened answers every later call with nothing; the manager carries on.
    open_ = true;
    // Needs open_ already true, since PlayMusic does nothing while closed. With the music volume
    // at 0 the song is not even loaded; SetMusicVolume brings it back later.
    if (!song_ && musicName_ && musicVolume_ != 0) PlayMusic(*musicName_, musicFactor_);
}

void SoundManager::Close() {
    open_ = false;
    // The song and the samples are freed while the kit is still open. musicName_ and musicFactor_
    // are left alone, which is what lets Open replay the music.
    FreeSong();
    for (const std::unique_ptr<SampleEntry> &entry : samples_) kit_->FreeSample(entry->sample);
    samples_.clear();
    kit_->Close();
    song_ = nullptr;
}

void SoundManager::UpdateOutput() {
    if (!open_ && (sfxVolume_ != 0 || musicVolume_ != 0))
        Open();
    else if (open_ && sfxVolume_ == 0 && musicVolume_ == 0)
        Close();
}

void SoundManager::SetQuality(int quality) {
    quality = ClampQuality(quality);
    if (quality == quality_) return;
    if (open_) {
        Close();
        quality_ = quality;
        Open();
    } else {
        quality_ = quality;
    }
}

void SoundManager::Reopen() {
    if (!open_) return;
    Close();
    Open();
}

void SoundManager::SetSfxVolume(int volume) {
    sfxVolume_ = ClampVolume(volume);
    UpdateOutput();
}

void SoundManager::SetMusicVolume(int volume) {
    musicVolume_ = ClampVolume(volume);
    // This may run Open, which already restarts the remembered music; the song_ test further down
    // then keeps it from being started twice.
    UpdateOutput();
    if (musicVolume_ == 0) {
        FreeSong();
        return;
    }
    if (!open_) return;
    if (!song_ && musicName_) PlayMusic(*musicName_, musicFactor_);
    if (song_) kit_->SetSongVolume(song_, Scale(musicVolume_, musicFactor_));
}

int SoundManager::PlaySfx(std::u16string_view name, int volume) { return PlaySfxEx(name, volume, -1, false); }

int SoundManager::PlaySfxEx(std::u16string_view name, int volume, int channel, bool loop) {
    if (!open_) return -1;
    // An effect that scales to 0 returns before GetSample, so it neither loads a file nor takes a
    // channel.
    const int v = Scale(sfxVolume_, volume);
    if (v == 0) return -1;
    const SampleEntry &entry = GetSample(name);
    const int playing = kit_->PlaySound(channel, entry.sample, true);
    if (playing == -1) return -1;
    // Loop mode and volume are set before the channel is unpaused, so nothing is heard at a wrong
    // volume.
    if (loop) kit_->SetLoopMode(playing, true);
    kit_->SetVolume(playing, v);
    kit_->SetPaused(playing, false);
    return playing;
}

void SoundManager::SetChannelVolume(int channel, int volume) {
    if (open_) kit_->SetVolume(channel, Scale(sfxVolume_, volume));
}

const SampleEntry &SoundManager::GetSample(std::u16string_view name) {
    for (const std::unique_ptr<SampleEntry> &entry : samples_)
        if (WStrEqualNoCase(entry->name, name)) return *entry;
    auto entry = std::make_unique<SampleEntry>();
    entry->name = name;
    FileData image;
    if (loader_(name, image)) {
        entry->sample = kit_->LoadSample(image.data(), image.size());
        if (!entry->sample) ReportRefusal(name, "not a RIFF WAV the sound kit plays");
    }
    // A failed load is cached too, with a null sample, so a bad file is read and reported once
    // until Close empties the cache. Each entry is its own allocation, so references stay good
    // when the vector grows.
    samples_.push_back(std::move(entry));
    return *samples_.back();
}

void SoundManager::PlayMusic(std::u16string_view name, int factor) {
    if (!open_) {
        song_ = nullptr;
        return;
    }
    // The same song returns here before the factor is looked at, so a new factor has no effect on
    // it.
    if (song_ && musicName_ && WStrEqualNoCase(*musicName_, name)) return;
    FreeSong();
    // Copied before anything else: the caller may pass the remembered name itself.
    std::u16string wanted(name);
    // The name is remembered even if loading fails below, so a later Open or SetMusicVolume tries
    // again. The factor changes only once a song has loaded.
    musicName_ = wanted;
    FileData image;
    if (!loader_(wanted, image)) return;
    song_ = kit_->LoadSong(image.data(), image.size());
    if (!song_) {
        ReportRefusal(wanted, "not an Extended Module the sound kit plays");
        return;
    }
    musicFactor_ = factor;
    const platform::SongType type = kit_->GetSongType(song_);
    // Volume and pan separation are set before PlaySong, so they hold from the first note. An It
    // song gets no volume here.
    if (type != platform::SongType::It) kit_->SetSongVolume(song_, Scale(musicVolume_, factor));
    if (type == platform::SongType::Mod || type == platform::SongType::S3m)
        kit_->SetPanSeparation(song_, MODULE_PAN_SEPARATION);
    kit_->PlaySong(song_);
}

void SoundManager::StopMusic() { FreeSong(); }

void SoundManager::FreeSong() {
    // With no song this does nothing, so callers need not check first. Playback stops before the
    // song's data is freed.
    if (!song_) return;
    kit_->StopAllSongs();
    kit_->FreeSong(song_);
    song_ = nullptr;
}

void SoundManager::Pause() {
    if (!open_) return;
    kit_->SetSfxActive(false);
    kit_->SetMusicActive(false);
}

void SoundManager::Resume() {
    if (!open_) return;
    kit_->SetSfxActive(true);
    kit_->SetMusicActive(true);
}

}  // namespace engine
