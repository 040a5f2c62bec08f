#pragma once
// A sound kit that plays nothing: its output opens at once and stays silent, loads give
// null and starts give -1, so the sound manager runs its whole course without a device.
// Headless runs and tests use it where no sound is wanted.

#include "platform/soundkit.h"

namespace platform {

class NullSoundKit : public SoundKit {
public:
    void SetMixer(SoundMixer) override {}
    void SetBufferSize(int) override {}
    // Always succeeds.
    bool Init(int rate, int channels) override;
    void Close() override {}
    // Returns at once.
    void Sleep(int) override {}

    SoundSample *LoadSample(const uint8_t *, size_t) override { return nullptr; }
    void FreeSample(SoundSample *) override {}
    int PlaySound(int, SoundSample *, bool) override { return -1; }
    bool SetLoopMode(int, bool) override { return false; }
    bool SetVolume(int, int) override { return false; }
    bool SetPaused(int, bool) override { return false; }
    bool IsPlaying(int) const override { return false; }

    SoundSong *LoadSong(const uint8_t *, size_t) override { return nullptr; }
    void FreeSong(SoundSong *) override {}
    bool PlaySong(SoundSong *) override { return false; }
    void StopAllSongs() override {}
    bool SetSongVolume(SoundSong *, int) override { return false; }
    bool SetPanSeparation(SoundSong *, float) override { return false; }
    SongType GetSongType(const SoundSong *) const override { return SongType::None; }

    void SetSfxActive(bool) override {}
    void SetMusicActive(bool) override {}
};

std::unique_ptr<SoundKit> CreateNullSoundKit();

}  // namespace platform
