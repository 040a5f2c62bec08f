/*
 * Turns an XmModule into the bytes of a song file. WriteXm runs Validate first, which throws
 * before a byte is made, so the later functions cast and index without checks of their own.
 * Header, patterns and instruments are then appended in that order to one Out buffer with no
 * seeking back, so each size must be known before the data it describes. WriteXmFile builds the
 * whole image before it touches the disk.
 */
#include "lib/xmwriter.h"

#include <cstdio>
#include <stdexcept>

namespace tools {

namespace {

// The size field itself (4), eight 16-bit fields (16) and the order table (256) make 276.
constexpr uint32_t HEADER_SIZE = 276;      // counted from its own field at offset 60
// The 33 bytes of the short form, then keymap 96, two envelopes of 48, 14 single bytes, fadeout 2
// and reserved 22. A field added to WriteInstrument must be counted here too.
constexpr uint32_t INSTRUMENT_SIZE = 263;       // with the keymap, envelopes and vibrato
// Size 4, name 22, type 1, sample count 2 and sample header size 4.
constexpr uint32_t EMPTY_INSTRUMENT_SIZE = 33;   // up to the sample header size, as trackers write it
// Three 32-bit lengths, six single bytes and a 22-byte name.
constexpr uint32_t SAMPLE_HEADER_SIZE = 40;

// Growing byte buffer that stores numbers low byte first, whatever the host's byte order.
class Out {
public:
    void U8(uint32_t v) { bytes.push_back(static_cast<uint8_t>(v)); }
    // U8 keeps the low eight bits, so anything above bit 15 is dropped: 0x12345 is written as 45
    // 23.
    void U16(uint32_t v) {
        U8(v & 0xFF);
        U8(v >> 8);
    }
    void U32(uint32_t v) {
        U16(v & 0xFFFF);
        U16(v >> 16);
    }
    // A fixed-size text field, cut or padded with `pad`.
    void Text(const std::string &text, size_t size, uint8_t pad = 0) {
        // A text that fills the field gets no terminating zero.
        for (size_t i = 0; i < size; ++i) U8(i < text.size() ? static_cast<uint8_t>(text[i]) : pad);
    }
    void Zeros(size_t n) { bytes.insert(bytes.end(), n, 0); }

    std::vector<uint8_t> bytes;
};

void Require(bool ok, const char *what) {
    if (!ok) throw std::invalid_argument(std::string("WriteXm: ") + what);
}

// Checks the limits that the writers rely on for their narrowing casts and table sizes. The first
// broken rule throws.
void Validate(const XmModule &m) {
    Require(m.channels >= 1 && m.channels <= 32, "1 to 32 channels");
    Require(m.tempo >= 1 && m.tempo <= 31, "tempo 1 to 31 ticks per row");
    Require(m.bpm >= 32 && m.bpm <= 255, "32 to 255 beats per minute");
    Require(!m.orders.empty() && m.orders.size() <= 256, "1 to 256 orders");
    Require(!m.patterns.empty() && m.patterns.size() <= 256, "1 to 256 patterns");
    Require(m.restart >= 0 && m.restart < static_cast<int>(m.orders.size()), "a restart inside the orders");
    Require(m.instruments.size() <= 128, "at most 128 instruments");
    for (uint8_t order : m.orders) Require(order < m.patterns.size(), "orders name existing patterns");
    for (const XmPattern &p : m.patterns) {
        Require(p.rows >= 1 && p.rows <= 256, "1 to 256 rows per pattern");
        // Fewer cells are fine, as WritePattern fills the rest with empty ones.
        Require(p.cells.size() <= static_cast<size_t>(p.rows) * static_cast<size_t>(m.channels),
                "no more cells than rows x channels");
        for (const XmCell &c : p.cells) {
            // The limit of 97 also keeps a note below 0x80, so PackCell's plain form cannot be
            // mistaken for a mask byte.
            Require(c.note <= XM_NOTE_OFF, "notes 1 to 96 or note-off");
            // Instruments count from 1, so the size itself is a valid number and 0 passes as
            // "none".
            Require(c.instrument <= m.instruments.size(), "cells name existing instruments");
        }
    }
    for (const XmInstrument &ins : m.instruments) {
        Require(ins.samples.size() <= 16, "at most 16 samples per instrument");
        Require(ins.volumeEnvelope.points.size() <= 12 && ins.panningEnvelope.points.size() <= 12,
                "at most 12 envelope points");
        // Without samples the keymap is not written, so its values do not matter.
        for (uint8_t k : ins.keymap) Require(ins.samples.empty() || k < ins.samples.size(), "keymap names samples");
        for (const XmSample &s : ins.samples) {
            // Halved so that the byte length of a 16-bit sample still fits 31 bits.
            Require(s.pcm.size() <= 0x7FFFFFFF / 2, "sample length");
            Require(s.volume <= 64, "sample volume 0 to 64");
            // Start is compared first so the subtraction cannot wrap, and no sum of start and
            // length can overflow. With 100 frames and a start of 60, a length of 40 passes and 41
            // fails.
            if (s.loop != XmLoop::None)
                Require(s.loopLength > 0 && s.loopStart <= s.pcm.size() && s.loopLength <= s.pcm.size() - s.loopStart,
                        "loops inside their sample");
        }
    }
}

void WriteHeader(Out &out, const XmModule &m) {
    out.Text("Extended Module: ", 17);
    out.Text(m.name, 20);
    out.U8(0x1A);
    out.Text(m.tracker, 20, ' ');
    out.U16(0x0104);
    // Counts from this field onward, so the 60 bytes before it are left out.
    out.U32(HEADER_SIZE);
    out.U16(static_cast<uint32_t>(m.orders.size()));
    out.U16(static_cast<uint32_t>(m.restart));
    out.U16(static_cast<uint32_t>(m.channels));
    out.U16(static_cast<uint32_t>(m.patterns.size()));
    out.U16(static_cast<uint32_t>(m.instruments.size()));
    out.U16(m.linearFrequencies ? 1 : 0);
    out.U16(static_cast<uint32_t>(m.tempo));
    out.U16(static_cast<uint32_t>(m.bpm));
    // The table has a fixed 256 bytes; the order count above tells how many are used.
    for (size_t i = 0; i < 256; ++i) out.U8(i < m.orders.size() ? m.orders[i] : 0);
}

// Each cell is either five plain bytes (first byte below 0x80: the note) or a mask byte
// (0x80 | which of note, instrument, volume, effect, parameter follow) and those fields.
void PackCell(Out &out, const XmCell &c) {
    // The order here sets both the mask bits and the order of the bytes, so it must stay as it is.
    const uint8_t fields[5] = {c.note, c.instrument, c.volume, c.effect, c.param};
    uint8_t mask = 0;
    for (int i = 0; i < 5; ++i)
        if (fields[i] != 0) mask |= static_cast<uint8_t>(1 << i);
    // With all five fields set, a mask byte would make six bytes instead of five. A cell with just
    // note 49 and instrument 1 becomes 83 31 01, and an empty cell the single byte 80.
    if (mask == 0x1F) {
        for (uint8_t f : fields) out.U8(f);
        return;
    }
    out.U8(0x80u | mask);
    for (int i = 0; i < 5; ++i)
        if (mask & (1 << i)) out.U8(fields[i]);
}

void WritePattern(Out &out, const XmPattern &p, int channels) {
    // Packed apart from the output because the data's size stands in the header before it.
    Out data;
    const size_t cells = static_cast<size_t>(p.rows) * static_cast<size_t>(channels);
    const XmCell empty;
    for (size_t i = 0; i < cells; ++i) PackCell(data, i < p.cells.size() ? p.cells[i] : empty);
    out.U32(9);  // pattern header length
    out.U8(0);   // packing type
    out.U16(static_cast<uint32_t>(p.rows));
    // A cell takes at most five bytes, so the largest pattern is 256 x 32 x 5 = 40960 bytes and
    // fits 16 bits.
    out.U16(static_cast<uint32_t>(data.bytes.size()));
    out.bytes.insert(out.bytes.end(), data.bytes.begin(), data.bytes.end());
}

// Writes twelve points even when fewer are used, 48 bytes in all; the real count follows
// separately in WriteInstrument.
void WriteEnvelopePoints(Out &out, const XmEnvelope &e) {
    for (size_t i = 0; i < 12; ++i) {
        out.U16(i < e.points.size() ? e.points[i].first : 0);
        out.U16(i < e.points.size() ? e.points[i].second : 0);
    }
}

// Bit 0 turns the envelope on, bit 1 its sustain point and bit 2 its loop.
uint32_t EnvelopeType(const XmEnvelope &e) { return (e.on ? 1 : 0) | (e.sustainOn ? 2 : 0) | (e.loopOn ? 4 : 0); }

void WriteInstrument(Out &out, const XmInstrument &ins) {
    out.U32(ins.samples.empty() ? EMPTY_INSTRUMENT_SIZE : INSTRUMENT_SIZE);
    out.Text(ins.name, 22);
    out.U8(0);
    out.U16(static_cast<uint32_t>(ins.samples.size()));
    out.U32(SAMPLE_HEADER_SIZE);
    // Ends after exactly the 33 bytes announced above; anything more would shift the next
    // instrument.
    if (ins.samples.empty()) return;

    for (uint8_t k : ins.keymap) out.U8(k);
    WriteEnvelopePoints(out, ins.volumeEnvelope);
    WriteEnvelopePoints(out, ins.panningEnvelope);
    out.U8(static_cast<uint32_t>(ins.volumeEnvelope.points.size()));
    out.U8(static_cast<uint32_t>(ins.panningEnvelope.points.size()));
    out.U8(ins.volumeEnvelope.sustain);
    out.U8(ins.volumeEnvelope.loopStart);
    out.U8(ins.volumeEnvelope.loopEnd);
    out.U8(ins.panningEnvelope.sustain);
    out.U8(ins.panningEnvelope.loopStart);
    out.U8(ins.panningEnvelope.loopEnd);
    out.U8(EnvelopeType(ins.volumeEnvelope));
    out.U8(EnvelopeType(ins.panningEnvelope));
    out.U8(ins.vibratoType);
    out.U8(ins.vibratoSweep);
    out.U8(ins.vibratoDepth);
    out.U8(ins.vibratoRate);
    out.U16(ins.fadeout);
    out.Zeros(22);  // reserved

    // All sample headers first, then all sample data, in the same order.
    for (const XmSample &s : ins.samples) {
        // Lengths and loop points are held in frames but stored in bytes: a 16-bit sample of 1000
        // frames looping from 100 gets 2000 and 200.
        const uint32_t width = s.sixteenBit ? 2 : 1;
        out.U32(static_cast<uint32_t>(s.pcm.size()) * width);
        // Validate leaves the loop fields of an unlooped sample unchecked, so they are written as
        // 0.
        out.U32(s.loop == XmLoop::None ? 0 : s.loopStart * width);
        out.U32(s.loop == XmLoop::None ? 0 : s.loopLength * width);
        out.U8(s.volume);
        out.U8(static_cast<uint8_t>(s.finetune));
        // The low bits hold the loop kind, so XmLoop's values are part of the file format; 0x10
        // marks 16-bit data.
        out.U8(static_cast<uint32_t>(s.loop) | (s.sixteenBit ? 0x10 : 0));
        out.U8(s.panning);
        out.U8(static_cast<uint8_t>(s.relativeNote));
        out.U8(0);  // plain delta coding
        out.Text(s.name, 22);
    }
    // Sample data holds each value's difference from the one before.
    for (const XmSample &s : ins.samples) {
        // Starts again at 0 for each sample, so every sample decodes on its own.
        int previous = 0;
        for (int16_t v : s.pcm) {
            const int value = s.sixteenBit ? v : (v >> 8);
            // The difference may not fit the sample width, but the cast wraps and the decoder's
            // sum wraps back. In 8 bits, 100 to -100 gives -200, stored as 56, and 100 + 56 = 156
            // reads as -100.
            const int delta = value - previous;
            previous = value;
            if (s.sixteenBit)
                out.U16(static_cast<uint16_t>(delta));
            else
                out.U8(static_cast<uint8_t>(delta));
        }
    }
}

}  // namespace

std::vector<uint8_t> WriteXm(const XmModule &module) {
    Validate(module);
    Out out;
    WriteHeader(out, module);
    for (const XmPattern &p : module.patterns) WritePattern(out, p, module.channels);
    for (const XmInstrument &ins : module.instruments) WriteInstrument(out, ins);
    // Bytes is a member, not a local variable, so without the move the whole image would be
    // copied.
    return std::move(out.bytes);
}

bool WriteXmFile(const std::string &path, const XmModule &module) {
    // An invalid module throws here, before fopen can empty a file already at the path.
    const std::vector<uint8_t> image = WriteXm(module);
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(image.data(), 1, image.size(), file) == image.size();
    // Closing comes first so the file is closed even after a short write, and a failure to flush
    // the last buffered bytes counts too.
    return std::fclose(file) == 0 && written;
}

}  // namespace tools
