/*
 * Builds one small module by hand, writes it with WriteXm and checks what libxmp makes of it:
 * header, cells, instruments, samples and finally playback. Example is the common source, so the
 * expected numbers in the tests follow from its values and change with them. Loaded keeps a libxmp
 * context for the length of a test, and its result must be checked before the module is used. The
 * last test damages a fresh Example in one place at a time and expects an exception.
 */
#include "lib/xmwriter.h"

#include <gtest/gtest.h>
#include <xmp.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

using tools::XmCell;
using tools::XmInstrument;
using tools::XmLoop;
using tools::XmModule;
using tools::XmPattern;
using tools::XmSample;

namespace {

// libxmp reads the files: it is the reference reader of the format here.
struct Loaded {
    // The load result is kept, not asserted, so each test can check it. The module info is filled
    // in only on success.
    explicit Loaded(const std::vector<uint8_t> &image) : context(xmp_create_context()) {
        result = xmp_load_module_from_memory(context, image.data(), static_cast<long>(image.size()));
        if (result == 0) xmp_get_module_info(context, &info);
    }
    // A module that failed to load has nothing to release, but the context is freed either way. A
    // test that started the player ends it before this runs.
    ~Loaded() {
        if (result == 0) xmp_release_module(context);
        xmp_free_context(context);
    }
    // Valid only when result is 0, because info.mod stays null after a failed load.
    const xmp_module &mod() const { return *info.mod; }
    // libxmp stores cells by track, not by pattern. The pattern gives a track number for the
    // channel, and that track holds the rows.
    const xmp_event &Event(int pattern, int row, int channel) const {
        const xmp_module &m = mod();
        return m.xxt[m.xxp[pattern]->index[channel]]->event[row];
    }

    xmp_context context;
    int result = -1;
    xmp_module_info info{};
};

// A test tone that advances 0.3 radians a frame, so one wave takes about 21 frames. The amplitude
// must stay within 32767 for the cast to keep the value.
std::vector<int16_t> Sine(int frames, double amplitude) {
    std::vector<int16_t> pcm;
    for (int i = 0; i < frames; ++i) pcm.push_back(static_cast<int16_t>(std::lround(amplitude * std::sin(i * 0.3))));
    return pcm;
}

// Two patterns of different lengths, a full cell (written unpacked), partial cells, a note-off,
// and three instruments: a looped 16-bit sample with a volume envelope, a ping-pong 8-bit one
// next to a second sample, and one without samples.
XmModule Example() {
    XmModule m;
    m.name = "writer test";
    m.channels = 6;
    m.tempo = 5;
    m.bpm = 140;
    m.restart = 1;
    m.orders = {0, 1, 1, 0};

    XmPattern a;
    a.rows = 16;
    a.cells.resize(16 * 6);
    // Cells lie row by row, so the index is row * 6 + channel. The fields are note, instrument,
    // volume, effect and parameter, with 0 for an absent one.
    a.cells[0] = {49, 1, 0x50, 0x0C, 0x20};  // every field: the plain five-byte form
    a.cells[1 * 6 + 3] = {61, 2, 0, 0, 0};
    a.cells[2 * 6 + 5] = {0, 0, 0x30, 0, 0};
    a.cells[15 * 6 + 0] = {tools::XM_NOTE_OFF, 0, 0, 0, 0};
    XmPattern b;
    b.rows = 40;
    // A full pattern would have 40 * 6 = 240 cells. Index 6, the last one given, is row 1 of
    // channel 0.
    b.cells.resize(7);  // the rest is empty
    b.cells[6] = {13, 3, 0, 0x0F, 0x03};
    m.patterns = {a, b};

    XmInstrument piano;
    piano.name = "looped";
    XmSample s16;
    s16.name = "sixteen";
    s16.pcm = Sine(300, 30000);
    // The step to the next value is 65535, which is -1 in 16 bits. Adding it back to -32768 wraps
    // to 32767, so no information is lost.
    s16.pcm[7] = -32768;
    s16.pcm[8] = 32767;  // the largest step delta coding has to wrap
    s16.loop = XmLoop::Forward;
    s16.loopStart = 100;
    s16.loopLength = 150;
    s16.volume = 48;
    s16.relativeNote = 12;
    s16.finetune = -16;
    piano.samples.push_back(s16);
    piano.volumeEnvelope.points = {{0, 64}, {10, 32}, {50, 0}};
    piano.volumeEnvelope.on = true;
    piano.volumeEnvelope.sustainOn = true;
    piano.volumeEnvelope.sustain = 1;
    piano.fadeout = 512;

    XmInstrument split;
    split.name = "two samples";
    XmSample s8;
    s8.name = "eight";
    s8.sixteenBit = false;
    // Samples are held as 16-bit values even when they are written as 8-bit. The writer keeps the
    // high byte.
    s8.pcm = Sine(64, 25000);
    s8.loop = XmLoop::PingPong;
    s8.loopStart = 0;
    s8.loopLength = 64;
    XmSample second;
    second.name = "second";
    second.pcm = Sine(50, 1000);
    split.samples = {s8, second};
    // Keys 48 to 95 play sample 1 of this instrument, and the others keep the default, sample 0.
    for (size_t k = 48; k < 96; ++k) split.keymap[k] = 1;

    XmInstrument empty;
    empty.name = "empty";
    // Cells count instruments from 1, so 1, 2 and 3 name these in order and 0 means none.
    m.instruments = {piano, split, empty};
    return m;
}

TEST(XmWriter, LibxmpReadsTheHeaderAndOrders) {
    const Loaded song(tools::WriteXm(Example()));
    ASSERT_EQ(song.result, 0);
    const xmp_module &m = song.mod();
    EXPECT_STREQ(m.name, "writer test");
    EXPECT_EQ(m.chn, 6);
    EXPECT_EQ(m.len, 4);
    EXPECT_EQ(m.rst, 1);
    EXPECT_EQ(m.spd, 5);
    EXPECT_EQ(m.bpm, 140);
    EXPECT_EQ(m.ins, 3);
    // A lower bound for the two patterns written, so the reader may hold more.
    ASSERT_GE(m.pat, 2);
    EXPECT_EQ(m.xxo[0], 0);
    EXPECT_EQ(m.xxo[1], 1);
    EXPECT_EQ(m.xxo[2], 1);
    EXPECT_EQ(m.xxo[3], 0);
    EXPECT_NE(std::string(m.type).find("XM 1.04"), std::string::npos) << m.type;
}

TEST(XmWriter, LibxmpReadsThePackedCells) {
    const Loaded song(tools::WriteXm(Example()));
    ASSERT_EQ(song.result, 0);
    const xmp_module &m = song.mod();
    EXPECT_EQ(m.xxp[0]->rows, 16);
    EXPECT_EQ(m.xxp[1]->rows, 40);

    // libxmp numbers notes from C-0 = 13 and the volume column from 1 (= volume 0).
    const xmp_event &full = song.Event(0, 0, 0);
    EXPECT_EQ(full.note, 49 + 12);
    EXPECT_EQ(full.ins, 1);
    // The volume column stores volume 0 as 0x10, so 0x50 is volume 0x40, and libxmp adds one. In
    // the same way 0x30 reads as 0x21.
    EXPECT_EQ(full.vol, 0x40 + 1);
    EXPECT_EQ(full.fxt, 0x0C);
    EXPECT_EQ(full.fxp, 0x20);

    const xmp_event &noteOnly = song.Event(0, 1, 3);
    EXPECT_EQ(noteOnly.note, 61 + 12);
    EXPECT_EQ(noteOnly.ins, 2);
    // 0 stands for no volume at all, which is why libxmp counts real volumes from 1.
    EXPECT_EQ(noteOnly.vol, 0);
    EXPECT_EQ(song.Event(0, 2, 5).vol, 0x20 + 1);
    EXPECT_EQ(song.Event(0, 2, 5).note, 0);
    EXPECT_EQ(song.Event(0, 15, 0).note, XMP_KEY_OFF);

    const xmp_event &speed = song.Event(1, 1, 0);
    EXPECT_EQ(speed.note, 13 + 12);
    EXPECT_EQ(speed.ins, 3);
    EXPECT_EQ(speed.fxt, 0x0F);
    EXPECT_EQ(speed.fxp, 0x03);

    // Every other cell is empty.
    int busy = 0;
    // Covers all 16 * 6 + 40 * 6 = 336 cells. Four are filled in the first pattern and one in the
    // second, so a packing mistake that shifts or repeats a cell changes the count.
    for (int p = 0; p < 2; ++p)
        for (int r = 0; r < m.xxp[p]->rows; ++r)
            for (int c = 0; c < m.chn; ++c) {
                const xmp_event &e = song.Event(p, r, c);
                busy += (e.note || e.ins || e.vol || e.fxt || e.fxp) ? 1 : 0;
            }
    EXPECT_EQ(busy, 5);
}

TEST(XmWriter, LibxmpReadsInstrumentsAndDeltaCodedSamples) {
    const XmModule source = Example();
    const Loaded song(tools::WriteXm(source));
    ASSERT_EQ(song.result, 0);
    const xmp_module &m = song.mod();
    // One sample, two samples and none, in a single table for the whole module. Instruments refer
    // to it through sid.
    ASSERT_EQ(m.smp, 3);

    const xmp_instrument &piano = m.xxi[0];
    EXPECT_STREQ(piano.name, "looped");
    ASSERT_EQ(piano.nsm, 1);
    EXPECT_EQ(piano.sub[0].vol, 48);
    EXPECT_EQ(piano.sub[0].xpo, 12);
    EXPECT_EQ(piano.sub[0].fin, -16);
    EXPECT_EQ(piano.rls, 512 * 2);  // libxmp keeps the fadeout doubled
    EXPECT_EQ(piano.aei.npt, 3);
    EXPECT_EQ(piano.aei.flg & (XMP_ENVELOPE_ON | XMP_ENVELOPE_SUS), XMP_ENVELOPE_ON | XMP_ENVELOPE_SUS);
    EXPECT_EQ(piano.aei.sus, 1);
    // Envelope points are stored as pairs of position and value, so entries 2 and 3 are the second
    // point, {10, 32}.
    EXPECT_EQ(piano.aei.data[2], 10);
    EXPECT_EQ(piano.aei.data[3], 32);

    const xmp_sample &s16 = m.xxs[piano.sub[0].sid];
    EXPECT_STREQ(s16.name, "sixteen");
    EXPECT_EQ(s16.len, 300);
    EXPECT_EQ(s16.lps, 100);
    // libxmp keeps the loop's end instead of its length: 100 + 150 = 250.
    EXPECT_EQ(s16.lpe, 250);
    EXPECT_TRUE(s16.flg & XMP_SAMPLE_16BIT);
    EXPECT_TRUE(s16.flg & XMP_SAMPLE_LOOP);
    EXPECT_FALSE(s16.flg & XMP_SAMPLE_LOOP_BIDIR);
    // libxmp keeps the data up to the loop end (it may reuse what follows for interpolation).
    const int16_t *pcm = reinterpret_cast<const int16_t *>(s16.data);
    for (int i = 0; i < 250; ++i) ASSERT_EQ(pcm[i], source.instruments[0].samples[0].pcm[i]) << i;

    const xmp_instrument &split = m.xxi[1];
    ASSERT_EQ(split.nsm, 2);
    const xmp_sample &s8 = m.xxs[split.sub[0].sid];
    EXPECT_EQ(s8.len, 64);
    EXPECT_FALSE(s8.flg & XMP_SAMPLE_16BIT);
    EXPECT_TRUE(s8.flg & XMP_SAMPLE_LOOP_BIDIR);
    const int8_t *pcm8 = reinterpret_cast<const int8_t *>(s8.data);
    // The shift keeps the high byte with its sign, so 25000 becomes 97.
    for (int i = 0; i < 64; ++i) ASSERT_EQ(pcm8[i], source.instruments[1].samples[0].pcm[i] >> 8) << i;
    EXPECT_STREQ(m.xxs[split.sub[1].sid].name, "second");
    // The keymap sends the upper half of the keyboard to the second sample (libxmp's map is
    // shifted by its octave offset).
    EXPECT_EQ(split.map[12 + 10].ins, 0);
    EXPECT_EQ(split.map[12 + 60].ins, 1);

    EXPECT_STREQ(m.xxi[2].name, "empty");
    EXPECT_EQ(m.xxi[2].nsm, 0);
}

TEST(XmWriter, TheSongPlaysAndLoopsToItsRestartOrder) {
    const Loaded song(tools::WriteXm(Example()));
    ASSERT_EQ(song.result, 0);
    // Format 0 is signed 16-bit stereo. The scan below covers both channels, as it takes the
    // buffer as a plain run of 16-bit values.
    ASSERT_EQ(xmp_start_player(song.context, 22050, 0), 0);
    xmp_frame_info frame{};
    bool sound = false;
    int frames = 0;
    // Leaves the loop on the first frame after the restart without counting it, so frames is the
    // length of one pass: 80 + 5 + 117 + 120 + 48 = 370 ticks. The limit of 5000 stops a module
    // that never loops.
    for (; frames < 5000; ++frames) {
        ASSERT_EQ(xmp_play_frame(song.context), 0);
        xmp_get_frame_info(song.context, &frame);
        if (frame.loop_count > 0) break;
        const int16_t *pcm = static_cast<const int16_t *>(frame.buffer);
        for (int i = 0; i < frame.buffer_size / 2; ++i) sound |= pcm[i] != 0;
    }
    EXPECT_TRUE(sound);
    EXPECT_EQ(frame.loop_count, 1);
    // Orders 0, 1, 1, 0 at 5 ticks a row until the speed effect in row 1 of pattern 1 sets 3.
    EXPECT_EQ(frames, 16 * 5 + 1 * 5 + 39 * 3 + 40 * 3 + 16 * 3);
    EXPECT_EQ(frame.pos, 1);  // the restart order
    xmp_end_player(song.context);
}

// Each case changes one thing in a module the other tests load without trouble, so the exception
// can only come from that change.
TEST(XmWriter, RefusesModulesTheFormatCannotHold) {
    struct Case {
        const char *what;
        void (*spoil)(XmModule &);
    };
    // Many values lie just past their limit. The loop would end at 100 + 201 = 301 in a sample of
    // 300, order 2 follows patterns 0 and 1, and 97 cells are one too many for 16 rows of 6.
    const Case cases[] = {
        {"no channels", [](XmModule &m) { m.channels = 0; }},
        {"33 channels", [](XmModule &m) { m.channels = 33; }},
        {"no orders", [](XmModule &m) { m.orders.clear(); }},
        {"an order past the patterns", [](XmModule &m) { m.orders.push_back(2); }},
        {"a restart past the orders", [](XmModule &m) { m.restart = 4; }},
        {"no patterns", [](XmModule &m) { m.patterns.clear(); m.orders = {0}; }},
        {"257 rows", [](XmModule &m) { m.patterns[0].rows = 257; }},
        {"too many cells", [](XmModule &m) { m.patterns[0].cells.resize(16 * 6 + 1); }},
        {"a note past note-off", [](XmModule &m) { m.patterns[0].cells[0].note = 98; }},
        {"a missing instrument", [](XmModule &m) { m.patterns[0].cells[0].instrument = 4; }},
        {"a loop past the sample end", [](XmModule &m) { m.instruments[0].samples[0].loopLength = 201; }},
        {"a keymap past the samples", [](XmModule &m) { m.instruments[1].keymap[0] = 2; }},
        {"13 envelope points", [](XmModule &m) { m.instruments[0].volumeEnvelope.points.resize(13); }},
        {"tempo 0", [](XmModule &m) { m.tempo = 0; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case, so one case's damage doesn't reach the next.
        XmModule m = Example();
        c.spoil(m);
        EXPECT_THROW(tools::WriteXm(m), std::invalid_argument);
    }
}

}  // namespace
