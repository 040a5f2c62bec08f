/*
 * Stands in for the audio output in tests: calls that load, play, free or set something append a
 * line to the log of a KitRecord, which the test can then read. The kit holds only a reference, so
 * the record must stay alive as long as the kit does. Settings travel the other way: initFailures,
 * noDevice and songType in the record decide what Init, OutputDeviceMissing and GetSongType
 * answer. Sounds are small numbers cast to pointers and are not dereferenced here. The const
 * queries log nothing.
 */
#pragma once
// A sound kit that records every call as a line of text, for tests of what reaches the audio
// output. Samples and songs are numbered tokens, checked for double frees and leaks.

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/soundkit.h"

namespace testsupport {

using platform::SongType;
using platform::SoundMixer;
using platform::SoundSample;
using platform::SoundSong;

inline const char *MixerName(SoundMixer m) {
    switch (m) {
    case SoundMixer::Auto: return "auto";
    case SoundMixer::QualityAuto: return "quality-auto";
    case SoundMixer::Mono: return "mono";
    case SoundMixer::QualityMono: return "quality-mono";
    }
    // Reached only by a value outside the cases above; with no default, compilers can warn about
    // an enumerator that lacks a case.
    return "?";
}

// What the recording kit saw. It outlives the kit, which the sound manager owns.
struct KitRecord {
    std::vector<std::string> log;
    int initFailures = 0;  // the next Init calls that fail
    bool noDevice = false;  // failed Init calls report that there is no device at all
    SongType songType = SongType::Xm;
    // A load adds its number and a free removes it, so whatever is left at the end of a test has
    // leaked.
    std::set<int> liveSamples, liveSongs;
    int nextHandle = 7;
    int samplesLoaded = 0;
    int songsLoaded = 0;

    // Empties only the log; live sets and counters stay, so earlier tokens can still be freed and
    // later numbers do not repeat.
    void Clear() { log.clear(); }
};

class RecordingKit final : public platform::SoundKit {
public:
    explicit RecordingKit(KitRecord &record) : r_(record) {}

    void SetMixer(SoundMixer m) override { r_.log.push_back(std::string("SetMixer ") + MixerName(m)); }
    void SetBufferSize(int ms) override { r_.log.push_back("SetBufferSize " + std::to_string(ms)); }
    bool Init(int rate, int channels) override {
        r_.log.push_back("Init " + std::to_string(rate) + " " + std::to_string(channels));
        // Taken before the decrement, so the last planned failure still counts as one. With
        // initFailures at 1, the first Init fails and leaves 0; the second succeeds and resets
        // this, after which OutputDeviceMissing is false even with noDevice set.
        lastInitFailed_ = r_.initFailures > 0;
        if (r_.initFailures > 0) {
            --r_.initFailures;
            return false;
        }
        return true;
    }
    void Close() override { r_.log.push_back("Close"); }
    void Sleep(int ms) override { r_.log.push_back("Sleep " + std::to_string(ms)); }
    bool OutputDeviceMissing() const override { return r_.noDevice && lastInitFailed_; }

    SoundSample *LoadSample(const uint8_t *data, size_t size) override {
        // Samples count from 100 (s100, s101) and songs from 500, so no token equals null.
        const int id = 100 + r_.samplesLoaded++;
        r_.log.push_back("LoadSample " + std::string(reinterpret_cast<const char *>(data), size) + " -> s" +
                         std::to_string(id));
        r_.liveSamples.insert(id);
        return reinterpret_cast<SoundSample *>(static_cast<uintptr_t>(id));
    }
    void FreeSample(SoundSample *s) override {
        r_.log.push_back("FreeSample " + Name(s));
        // A null is logged but not checked. Otherwise erase returns 1 for a live number and 0 for
        // one already freed or never loaded, which fails the test.
        if (s) {
            EXPECT_EQ(r_.liveSamples.erase(Id(s)), 1u) << "sample freed twice";
        }
    }
    int PlaySound(int channel, SoundSample *s, bool paused) override {
        // A null sample gets -1 and uses up no number: a real sound, a null one and another real
        // one give 7, -1 and 8.
        const int handle = s ? r_.nextHandle++ : -1;
        r_.log.push_back("PlaySound " + std::to_string(channel) + " " + Name(s) + (paused ? " paused" : "") +
                         " -> " + std::to_string(handle));
        return handle;
    }
    bool SetLoopMode(int h, bool loop) override {
        r_.log.push_back("SetLoopMode " + std::to_string(h) + (loop ? " loop" : " once"));
        return true;
    }
    bool SetVolume(int h, int v) override {
        r_.log.push_back("SetVolume " + std::to_string(h) + " " + std::to_string(v));
        return true;
    }
    bool SetPaused(int h, bool p) override {
        r_.log.push_back("SetPaused " + std::to_string(h) + (p ? " 1" : " 0"));
        return true;
    }
    bool IsPlaying(int) const override { return false; }

    SoundSong *LoadSong(const uint8_t *data, size_t size) override {
        const int id = 500 + r_.songsLoaded++;
        r_.log.push_back("LoadSong " + std::string(reinterpret_cast<const char *>(data), size) + " -> m" +
                         std::to_string(id));
        r_.liveSongs.insert(id);
        return reinterpret_cast<SoundSong *>(static_cast<uintptr_t>(id));
    }
    void FreeSong(SoundSong *m) override {
        r_.log.push_back("FreeSong " + SongName(m));
        if (m) {
            EXPECT_EQ(r_.liveSongs.erase(Id(m)), 1u) << "song freed twice";
        }
    }
    bool PlaySong(SoundSong *m) override {
        r_.log.push_back("PlaySong " + SongName(m));
        return true;
    }
    void StopAllSongs() override { r_.log.push_back("StopAllSongs"); }
    bool SetSongVolume(SoundSong *m, int v) override {
        r_.log.push_back("SetSongVolume " + SongName(m) + " " + std::to_string(v));
        return true;
    }
    bool SetPanSeparation(SoundSong *m, float sep) override {
        // Logged in rounded hundredths to keep float digits out of the text: 0.126 becomes 12.6,
        // then 13.1, and is cut to 13.
        r_.log.push_back("SetPanSeparation " + SongName(m) + " " + std::to_string(static_cast<int>(sep * 100 + 0.5f)));
        return true;
    }
    SongType GetSongType(const SoundSong *) const override { return r_.songType; }
    void SetSfxActive(bool a) override { r_.log.push_back(std::string("SetSfxActive ") + (a ? "1" : "0")); }
    void SetMusicActive(bool a) override { r_.log.push_back(std::string("SetMusicActive ") + (a ? "1" : "0")); }

private:
    template <typename T>
    static int Id(const T *p) { return static_cast<int>(reinterpret_cast<uintptr_t>(p)); }
    static std::string Name(SoundSample *s) { return s ? "s" + std::to_string(Id(s)) : "null"; }
    static std::string SongName(const SoundSong *m) { return m ? "m" + std::to_string(Id(m)) : "null"; }
    KitRecord &r_;
    bool lastInitFailed_ = false;
};

}  // namespace testsupport
