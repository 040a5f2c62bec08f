/*
 * Computes the sample set's sounds from formulas and writes them below a staging directory.
 * Effects start as Layer values that Render turns into buffers of doubles, nominally -1 to 1; Mix
 * and Beeps add those up and ToPcm clips the sum to 16 bits. The song uses the same renderer for
 * its drums, builds one-cycle looped tones for bass and lead, and fills its pattern cells through
 * Groove and Melody. GenerateSounds encodes both kinds as file images and stores them. Each Render
 * call seeds its own noise generator, so adding a layer leaves the noise of the others unchanged.
 */
#include "lib/soundsynth.h"

#include <cmath>
#include <utility>

#include "lib/datasetgenerators.h"
#include "lib/wavwriter.h"

namespace tools {

namespace {

constexpr double PI = 3.14159265358979323846;

// The project's seeded generator: x = x * 214013 + 2531011, result (x >> 16) & 0x7FFF.
class Random {
public:
    explicit Random(uint32_t seed) : x_(seed) {}
    int Next() {
        // Unsigned arithmetic wraps modulo 2^32, which the recurrence relies on. Seed 1 gives
        // 2745024, whose upper bits return 41.
        x_ = x_ * 214013u + 2531011u;
        return static_cast<int>((x_ >> 16) & 0x7FFF);
    }
    double Signed() { return Next() / 16383.5 - 1.0; }  // -1..1

private:
    uint32_t x_;
};

enum class Wave { Sine, Square, Saw, Noise };

// One synthesised layer: a wave swept exponentially from startHz to endHz, shaped by an attack
// ramp and an exponential decay (or a straight fade when decay is 0), optionally low-passed.
struct Layer {
    // The effect tables and Beeps fill these fields by position, so their order is part of the
    // format.
    double seconds;
    Wave wave;
    // Must not be zero, because Render divides by it. Noise layers pass 1 for both pitches, as the
    // sweep does not shape them.
    double startHz = 440;
    double endHz = 440;
    double gain = 0.7;
    double attack = 0.004;
    double decay = 0;  // per second
    double lowpassHz = 0;
    uint32_t seed = 1;
    double delay = 0;  // seconds of silence before the layer
};

using Buffer = std::vector<double>;

// The result holds the delay as leading zeros and then the layer itself, so callers can add
// buffers from index 0 without tracking offsets.
Buffer Render(const Layer &l, int rate) {
    const size_t lead = static_cast<size_t>(l.delay * rate);
    const size_t n = static_cast<size_t>(l.seconds * rate);
    Buffer out(lead + n, 0.0);
    Random random(l.seed);
    // Coefficient of a one-pole low-pass; 1.0 passes the wave unchanged. A 3000 Hz cutoff at 22050
    // frames per second gives about 0.575.
    const double lowpass = l.lowpassHz > 0 ? 1.0 - std::exp(-2.0 * PI * l.lowpassHz / rate) : 1.0;
    const double release = 0.006 * rate;  // a short fade at the end so nothing clicks
    double phase = 0, filtered = 0;
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        // The sweep is even in pitch, not in hertz: 1800 to 400 passes about 849 Hz at half time.
        const double hz = l.startHz * std::pow(l.endHz / l.startHz, t / l.seconds);
        // Phase is accumulated step by step because the pitch changes; computing it from hz * t
        // would bend the sweep. Keeping only the fraction lets the square and saw cases read it
        // directly.
        phase += hz / rate;
        phase -= std::floor(phase);
        double v = 0;
        switch (l.wave) {
        case Wave::Sine: v = std::sin(2.0 * PI * phase); break;
        case Wave::Square: v = phase < 0.5 ? 0.6 : -0.6; break;
        case Wave::Saw: v = 2.0 * phase - 1.0; break;
        case Wave::Noise: v = random.Signed(); break;
        }
        filtered += lowpass * (v - filtered);
        double envelope = l.decay > 0 ? std::exp(-l.decay * t) : 1.0 - t / l.seconds;
        if (t < l.attack) envelope *= t / l.attack;
        // Counts down from n to 1, so at 22050 frames per second the last 132 samples are scaled
        // towards zero, on top of the decay.
        const double left = static_cast<double>(n - i);
        if (left < release) envelope *= left / release;
        out[lead + i] = filtered * envelope * l.gain;
    }
    return out;
}

Buffer Mix(std::initializer_list<Layer> layers, int rate = EFFECT_RATE) {
    Buffer out;
    for (const Layer &l : layers) {
        const Buffer b = Render(l, rate);
        // The longest layer sets the length, and shorter ones simply stop contributing.
        if (b.size() > out.size()) out.resize(b.size(), 0.0);
        for (size_t i = 0; i < b.size(); ++i) out[i] += b[i];
    }
    return out;
}

std::vector<int16_t> ToPcm(const Buffer &b) {
    std::vector<int16_t> pcm(b.size());
    for (size_t i = 0; i < b.size(); ++i) {
        // Summed layers can exceed full scale, and casting an out-of-range double to int16_t is
        // undefined, hence the clamp first: 1.2 becomes 39320 and is stored as 32767.
        const double v = std::round(b[i] * 32767.0);
        pcm[i] = static_cast<int16_t>(v > 32767 ? 32767 : (v < -32768 ? -32768 : v));
    }
    return pcm;
}

// Beeps of `seconds` each at the given pitches, `gap` seconds apart.
Buffer Beeps(std::initializer_list<double> pitches, double seconds, double gap, Wave wave = Wave::Sine) {
    Buffer out;
    double at = 0;
    for (double hz : pitches) {
        // The start time goes in as the layer's delay. Three notes of 0.05 s with a 0.02 s gap
        // start at 0, 0.07 and 0.14 s and end at 0.19 s.
        const Buffer b = Render(Layer{seconds, wave, hz, hz, 0.55, 0.003, 12, 5000, 1, at}, EFFECT_RATE);
        if (b.size() > out.size()) out.resize(b.size(), 0.0);
        for (size_t i = 0; i < b.size(); ++i) out[i] += b[i];
        at += seconds + gap;
    }
    return out;
}

std::vector<SynthEffect> Effects() {
    std::vector<SynthEffect> e;
    auto add = [&e](const char *path, const Buffer &b) { e.push_back({path, ToPcm(b)}); };

    add("sounds/click.wav", Mix({{0.03, Wave::Sine, 2000, 1500, 0.7, 0.001, 150}}));
    add("sounds/menus/menuselect.wav", Beeps({880, 1320}, 0.05, 0.0, Wave::Square));
    add("sounds/menus/menucancel.wav", Beeps({660, 440}, 0.06, 0.0, Wave::Square));
    add("sounds/menus/menucancel2.wav", Mix({{0.12, Wave::Square, 500, 250, 0.5, 0.003, 10, 3000}}));
    add("sounds/menus/menuscroll.wav", Mix({{0.025, Wave::Sine, 1200, 1200, 0.6, 0.001, 120}}));
    add("sounds/menus/menuscreenchange.wav", Mix({{0.35, Wave::Noise, 1, 1, 0.35, 0.05, 0, 2500, 11},
                                                  {0.35, Wave::Sine, 300, 900, 0.3, 0.05, 0}}));
    add("sounds/menus/menuscreenchange3.wav", Mix({{0.35, Wave::Noise, 1, 1, 0.35, 0.05, 0, 1500, 12},
                                                   {0.35, Wave::Sine, 900, 300, 0.3, 0.05, 0}}));
    add("sounds/menus/menuemailselect.wav", Beeps({660, 880, 1100}, 0.05, 0.0));
    add("sounds/menus/menushipselect.wav", Mix({{0.25, Wave::Saw, 220, 880, 0.45, 0.01, 6, 3000}}));

    add("sounds/ingame/hit2.wav", Mix({{0.12, Wave::Noise, 1, 1, 0.6, 0.001, 30, 3000, 21},
                                       {0.12, Wave::Square, 180, 90, 0.3, 0.001, 25}}));
    add("sounds/ingame/laserhit1.wav", Mix({{0.15, Wave::Square, 1800, 400, 0.45, 0.001, 20, 6000}}));
    add("sounds/ingame/fighter_exp.wav", Mix({{0.9, Wave::Noise, 1, 1, 0.8, 0.002, 4, 1200, 31},
                                              {0.9, Wave::Sine, 80, 40, 0.5, 0.002, 5}}));
    // The third layer starts 0.4 s late as a second burst and ends at 1.8 s, inside the 2.0 s of
    // the others.
    add("sounds/ingame/capitalship_exp.wav", Mix({{2.0, Wave::Noise, 1, 1, 0.8, 0.002, 2, 600, 41},
                                                  {2.0, Wave::Sine, 60, 30, 0.5, 0.002, 2},
                                                  {1.4, Wave::Noise, 1, 1, 0.6, 0.002, 3, 900, 42, 0.4}}));
    add("sounds/ingame/hyperchargeup1.wav", Mix({{1.2, Wave::Saw, 110, 880, 0.45, 0.3, 0, 2500}}));
    add("sounds/ingame/hyperchargedown1.wav", Mix({{1.0, Wave::Saw, 880, 110, 0.45, 0.01, 0, 2500}}));
    add("sounds/ingame/hyperenter1.wav", Mix({{1.0, Wave::Noise, 1, 1, 0.5, 0.01, 3, 4000, 51},
                                              {1.0, Wave::Sine, 1200, 200, 0.4, 0.01, 2}}));
    // The gap is what separates two notes of equal pitch into two beeps.
    add("sounds/ingame/message2.wav", Beeps({1000, 1000}, 0.06, 0.04));
    add("sounds/ingame/notavailable1.wav", Mix({{0.2, Wave::Square, 150, 150, 0.5, 0.003, 0, 1500}}));
    add("sounds/ingame/rocket1.wav", Mix({{0.7, Wave::Noise, 1, 1, 0.6, 0.02, 3, 2000, 61},
                                          {0.7, Wave::Saw, 300, 150, 0.25, 0.02, 3, 1500}}));

    // The seven radio beeps: rising pitches, every other one in three notes.
    const char *radio[7] = {"a", "b", "c", "d", "e", "f", "g"};
    for (int i = 0; i < 7; ++i) {
        // Runs from 700 Hz for "a" to 1240 Hz for "g".
        const double base = 700 + 90 * i;
        const std::string path = std::string("sounds/radio/message") + radio[i] + ".wav";
        const Buffer b = (i % 2) ? Beeps({base, base * 1.25, base}, 0.05, 0.02) : Beeps({base, base * 1.5}, 0.06, 0.03);
        e.push_back({path, ToPcm(b)});
    }
    return e;
}

// ---- The song ----

// A sample played at note C-4 with relative note 0 runs at 8363 frames per second.
constexpr int MODULE_RATE = 8363;
constexpr int CYCLE = 64;  // one period of a looped tone; +12 semitones makes C-4 sound C-4

// XM note number of a note name in an octave: C-0 is 1.
uint8_t N(const char *name, int octave) {
    // Only sharps are known, and a name outside this table yields 0, which XM reads as no note.
    // A-2 becomes 1 + 24 + 9 = 34.
    static const char *names[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    for (int i = 0; i < 12; ++i)
        if (std::string(names[i]) == name) return static_cast<uint8_t>(1 + octave * 12 + i);
    return 0;
}

XmSample LoopedCycle(const char *name, Wave wave, int harmonics) {
    XmSample s;
    s.name = name;
    for (int i = 0; i < CYCLE; ++i) {
        const double phase = static_cast<double>(i) / CYCLE;
        double v = 0;
        // For the saw, harmonics counts the partials; for the square it is the highest one, so 9
        // gives 1, 3, 5, 7 and 9. Keep it below CYCLE / 2 = 32, or partials alias.
        if (wave == Wave::Saw) {
            for (int h = 1; h <= harmonics; ++h) v += std::sin(2 * PI * h * phase) / h;  // band-limited
            v *= 0.55;
        } else if (wave == Wave::Square) {
            for (int h = 1; h <= harmonics; h += 2) v += std::sin(2 * PI * h * phase) / h;
            v *= 0.7;
        } else {
            // Any other wave, Noise included, becomes a plain sine and ignores harmonics.
            v = std::sin(2 * PI * phase);
        }
        // There is no clamp here: the factor 26000 leaves room for the overshoot of the summed
        // partials.
        s.pcm.push_back(static_cast<int16_t>(std::lround(v * 26000)));
    }
    s.loop = XmLoop::Forward;
    s.loopStart = 0;
    // Looping exactly one period makes the step from the last frame to the first as smooth as any
    // other.
    s.loopLength = CYCLE;
    s.relativeNote = 12;
    return s;
}

XmInstrument Instrument(const char *name, XmSample sample, std::vector<std::pair<uint16_t, uint16_t>> envelope,
                        uint16_t fadeout) {
    XmInstrument ins;
    ins.name = name;
    ins.samples.push_back(std::move(sample));
    if (!envelope.empty()) {
        ins.volumeEnvelope.points = std::move(envelope);
        ins.volumeEnvelope.on = true;
        ins.volumeEnvelope.sustainOn = true;
        // Index of the envelope point held until note-off, so an envelope needs at least two
        // points. The bass holds at volume 48 and the lead at 64.
        ins.volumeEnvelope.sustain = 1;
    }
    ins.fadeout = fadeout;
    return ins;
}

// The buffer must be rendered at MODULE_RATE, not EFFECT_RATE, or the drum plays at the wrong
// pitch and length.
XmSample Drum(const char *name, const Buffer &b) {
    XmSample s;
    s.name = name;
    s.pcm = ToPcm(b);
    return s;
}

// Instrument numbers count from 1 and must match the order in which Song pushes the instruments; 0
// means none.
enum : uint8_t { BASS = 1, LEAD = 2, KICK = 3, SNARE = 4 };
constexpr int ROWS = 32;
constexpr int SONG_CHANNELS = 4;

void Put(XmPattern &p, int row, int channel, uint8_t note, uint8_t instrument, uint8_t volume = 0) {
    // Cells are stored row by row: row 4, channel 3 is index 19.
    XmCell &c = p.cells[static_cast<size_t>(row) * SONG_CHANNELS + static_cast<size_t>(channel)];
    c.note = note;
    c.instrument = instrument;
    // The XM volume column sets volumes 0 to 64 as 0x10 to 0x50, so 48 is written as 0x40. Passing
    // 0 leaves the column empty rather than silencing the note.
    c.volume = volume ? static_cast<uint8_t>(0x10 + volume) : 0;
}

// Bass on eighths through a chord progression of four bars, drums on the beats.
XmPattern Groove(const uint8_t roots[4]) {
    XmPattern p;
    p.rows = ROWS;
    p.cells.resize(static_cast<size_t>(ROWS) * SONG_CHANNELS);
    for (int bar = 0; bar < 4; ++bar) {
        for (int step = 0; step < 8; step += 2) {
            const int row = bar * 8 + step;
            // The third of the four notes jumps an octave: a root of 34 plays 34, 34, 46, 34, with
            // the first one louder. Channel 1 stays free for Melody.
            Put(p, row, 0, static_cast<uint8_t>(roots[bar] + (step == 4 ? 12 : 0)), BASS, step == 0 ? 48 : 36);
        }
        Put(p, bar * 8, 2, N("C", 4), KICK, 60);
        Put(p, bar * 8 + 4, 3, N("C", 4), SNARE, 44);
    }
    return p;
}

void Melody(XmPattern &p, std::initializer_list<std::pair<int, uint8_t>> notes) {
    // A note-off carries no instrument, and a note otherwise sounds until the next entry, because
    // the lead's envelope sustains.
    for (const auto &[row, note] : notes) Put(p, row, 1, note, note == XM_NOTE_OFF ? 0 : LEAD, 48);
}

XmModule Song() {
    XmModule m;
    m.name = "Orrindel";
    m.channels = SONG_CHANNELS;
    // Six ticks per row at 125 BPM, with ticks of 20 ms, make a row 120 ms and a pattern 3.84 s.
    m.tempo = 6;
    m.bpm = 125;

    m.instruments.push_back(Instrument("bass", LoopedCycle("saw", Wave::Saw, 12), {{0, 64}, {8, 48}, {40, 0}}, 2048));
    m.instruments.push_back(
        Instrument("lead", LoopedCycle("square", Wave::Square, 9), {{0, 0}, {2, 64}, {30, 40}, {80, 0}}, 1024));
    // Drums pass an empty envelope, so none is switched on and the sample's own decay shapes the
    // hit.
    m.instruments.push_back(Instrument(
        "kick", Drum("kick", Mix({{0.18, Wave::Sine, 160, 45, 0.9, 0.001, 18}}, MODULE_RATE)), {}, 0));
    m.instruments.push_back(Instrument(
        "snare",
        Drum("snare", Mix({{0.14, Wave::Noise, 1, 1, 0.6, 0.001, 22, 3500, 71}, {0.08, Wave::Sine, 220, 180, 0.3, 0.001, 30}},
                          MODULE_RATE)),
        {}, 0));

    // A minor, F, C, G: two patterns differ in their tune, the third plays the groove alone.
    const uint8_t roots[4] = {N("A", 2), N("F", 2), N("C", 3), N("G", 2)};
    XmPattern a = Groove(roots), b = Groove(roots), c = Groove(roots);
    Melody(a, {{0, N("E", 5)}, {4, N("A", 4)}, {8, N("C", 5)}, {12, N("F", 5)}, {16, N("E", 5)}, {20, N("G", 5)},
               {24, N("D", 5)}, {28, XM_NOTE_OFF}});
    Melody(b, {{0, N("A", 5)}, {6, N("G", 5)}, {8, N("F", 5)}, {12, N("E", 5)}, {16, N("C", 5)}, {22, N("D", 5)},
               {24, N("B", 4)}, {30, XM_NOTE_OFF}});
    m.patterns = {std::move(a), std::move(b), std::move(c)};
    // Indexes into patterns: tune a, tune b, tune a, groove alone, about 15.4 s before the restart
    // at order 0.
    m.orders = {0, 1, 0, 2};
    m.restart = 0;
    return m;
}

}  // namespace

std::vector<SynthEffect> SynthesizeEffects() { return Effects(); }

XmModule ComposeSong() { return Song(); }

bool GenerateSounds(const std::filesystem::path &staging) {
    auto bytes = [](const std::vector<uint8_t> &image) { return std::string(image.begin(), image.end()); };
    // The first failed write ends the run, and files already written stay in staging.
    for (const SynthEffect &e : Effects())
        if (!WriteStagedFile(staging, e.path, bytes(WriteWav(e.samples, EFFECT_RATE)))) return false;
    // Encoded once, so both music files have identical bytes.
    const std::string song = bytes(WriteXm(Song()));
    return WriteStagedFile(staging, "music/m2title.xm", song) && WriteStagedFile(staging, "music/title.xm", song);
}

}  // namespace tools
