#pragma once
// Writes Extended Module (XM, version 1.04) song files: the module header with its order table,
// one or more packed patterns, and instruments with their delta-coded samples.

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tools {

// Notes: 1 is C-0, 49 is C-4, 96 is B-7; 97 releases the note.
constexpr uint8_t XM_NOTE_OFF = 97;

// One channel of one row; 0 in a field means "nothing there".
struct XmCell {
    uint8_t note = 0;
    uint8_t instrument = 0;  // 1-based
    uint8_t volume = 0;      // the volume column: 0x10..0x50 sets volume 0..64
    uint8_t effect = 0;
    uint8_t param = 0;
};

struct XmPattern {
    int rows = 64;              // 1 to 256
    std::vector<XmCell> cells;  // rows x channels, row by row; missing cells are empty
};

struct XmEnvelope {
    std::vector<std::pair<uint16_t, uint16_t>> points;  // (tick, value 0..64), at most 12
    bool on = false;
    bool sustainOn = false;
    bool loopOn = false;
    uint8_t sustain = 0;
    uint8_t loopStart = 0;
    uint8_t loopEnd = 0;
};

enum class XmLoop : uint8_t { None = 0, Forward = 1, PingPong = 2 };

struct XmSample {
    std::string name;            // at most 22 characters are kept
    std::vector<int16_t> pcm;    // written as 16-bit, or as the high bytes when !sixteenBit
    bool sixteenBit = true;
    XmLoop loop = XmLoop::None;
    uint32_t loopStart = 0;      // in sample frames
    uint32_t loopLength = 0;     // in sample frames
    uint8_t volume = 64;         // 0 to 64
    int8_t finetune = 0;
    uint8_t panning = 128;
    int8_t relativeNote = 0;     // semitones added to the played note
};

struct XmInstrument {
    std::string name;
    std::array<uint8_t, 96> keymap{};  // the sample (0-based) each note plays
    XmEnvelope volumeEnvelope;
    XmEnvelope panningEnvelope;
    uint8_t vibratoType = 0, vibratoSweep = 0, vibratoDepth = 0, vibratoRate = 0;
    uint16_t fadeout = 0;
    std::vector<XmSample> samples;  // at most 16
};

struct XmModule {
    std::string name;
    std::string tracker = "Morvane tools";
    int channels = 4;                // 1 to 32
    bool linearFrequencies = true;
    int tempo = 6;                   // ticks per row
    int bpm = 125;
    int restart = 0;                 // the order the song loops back to
    std::vector<uint8_t> orders;     // pattern numbers, 1 to 256 of them
    std::vector<XmPattern> patterns; // 1 to 256
    std::vector<XmInstrument> instruments;  // at most 128
};

// The whole file image. Throws std::invalid_argument for a module outside the limits above.
std::vector<uint8_t> WriteXm(const XmModule &module);

// Writes WriteXm's image to `path`; false when the file cannot be written.
bool WriteXmFile(const std::string &path, const XmModule &module);

}  // namespace tools
