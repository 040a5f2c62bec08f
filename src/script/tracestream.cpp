/*
 * Formats each value into a fixed scratch array, then lets AddScratch append it to the text
 * buffer. Formatting happens even while the stream is disabled; only AddScratch checks that. Reset
 * must run before text is kept, and the number forms use to_chars, which ignores the locale.
 */
#include "script/tracestream.h"

#include <charconv>
#include <cstring>

namespace script {

TraceStream::TraceStream(const char *name) : name_(name) { scratch_[0] = 0; }

TraceStream &TraceStream::Instance() {
    static TraceStream stream("dummy");
    return stream;
}

void TraceStream::Reset() {
    enabled_ = true;
    buffer_ = std::make_unique<char[]>(BUFFER_SIZE);
    buffer_[0] = 0;
    length_ = 0;
}

const char *TraceStream::Text() const { return buffer_ ? buffer_.get() : ""; }

void TraceStream::AddScratch(int length) {
    if (!enabled_ || !buffer_) return;
    // One byte stays reserved for the terminator, so length_ never passes 16383; once the buffer
    // is full, further text is dropped.
    const int room = BUFFER_SIZE - 1 - length_;
    if (length > room) length = room;
    if (length <= 0) return;
    std::memcpy(buffer_.get() + length_, scratch_, static_cast<size_t>(length));
    length_ += length;
    buffer_[length_] = 0;
}

TraceStream &TraceStream::Append(const char *text) {
    if (!text) text = "(null)";
    size_t n = std::strlen(text);
    // A single text is cut to 511 characters here, whatever room the buffer still has.
    if (n > SCRATCH_SIZE - 1) n = SCRATCH_SIZE - 1;
    std::memcpy(scratch_, text, n);
    scratch_[n] = 0;
    AddScratch(static_cast<int>(n));
    return *this;
}

TraceStream &TraceStream::AppendChar(char c) {
    scratch_[0] = c;
    scratch_[1] = 0;
    // "%c" of a zero character adds nothing to a C string.
    AddScratch(c ? 1 : 0);
    return *this;
}

TraceStream &TraceStream::AppendChar(unsigned char c) { return AppendChar(static_cast<char>(c)); }

TraceStream &TraceStream::AppendInt(int32_t v) {
    // to_chars writes no terminator, so the end it returns gives both the place for one and the
    // length.
    const auto r = std::to_chars(scratch_, scratch_ + SCRATCH_SIZE - 1, v);
    *r.ptr = 0;
    AddScratch(static_cast<int>(r.ptr - scratch_));
    return *this;
}

TraceStream &TraceStream::AppendShort(int16_t v) { return AppendInt(v); }
TraceStream &TraceStream::AppendShort(uint16_t v) { return AppendInt(v); }

TraceStream &TraceStream::AppendDouble(double v) {
    // "%f" of a very large double needs more than the scratch holds: cut like the buffer would.
    char wide[400];
    // The longest finite double takes 317 characters: a sign, 309 integer digits, the point and 6
    // decimals.
    const auto r = std::to_chars(wide, wide + sizeof wide, v, std::chars_format::fixed, 6);
    size_t n = r.ec == std::errc() ? static_cast<size_t>(r.ptr - wide) : 0;
    if (n > SCRATCH_SIZE - 1) n = SCRATCH_SIZE - 1;
    std::memcpy(scratch_, wide, n);
    scratch_[n] = 0;
    AddScratch(static_cast<int>(n));
    return *this;
}

}  // namespace script
