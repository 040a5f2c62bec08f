#include "script/tracestream.h"

#include <charconv>
#include <cstring>

namespace script {

TraceStream::TraceStream(const char *name) : m_name(name) { m_scratch[0] = 0; }

TraceStream &TraceStream::Instance() {
    static TraceStream stream("dummy");
    return stream;
}

void TraceStream::Reset() {
    m_enabled = true;
    m_buffer = std::make_unique<char[]>(BUFFER_SIZE);
    m_buffer[0] = 0;
    m_length = 0;
}

const char *TraceStream::Text() const { return m_buffer ? m_buffer.get() : ""; }

void TraceStream::AddScratch(int length) {
    if (!m_enabled || !m_buffer) return;
    const int room = BUFFER_SIZE - 1 - m_length;
    if (length > room) length = room;
    if (length <= 0) return;
    std::memcpy(m_buffer.get() + m_length, m_scratch, static_cast<size_t>(length));
    m_length += length;
    m_buffer[m_length] = 0;
}

TraceStream &TraceStream::Append(const char *text) {
    if (!text) text = "(null)";
    size_t n = std::strlen(text);
    if (n > SCRATCH_SIZE - 1) n = SCRATCH_SIZE - 1;
    std::memcpy(m_scratch, text, n);
    m_scratch[n] = 0;
    AddScratch(static_cast<int>(n));
    return *this;
}

TraceStream &TraceStream::AppendChar(char c) {
    m_scratch[0] = c;
    m_scratch[1] = 0;
    // "%c" of a zero character adds nothing to a C string.
    AddScratch(c ? 1 : 0);
    return *this;
}

TraceStream &TraceStream::AppendChar(unsigned char c) { return AppendChar(static_cast<char>(c)); }

TraceStream &TraceStream::AppendInt(int32_t v) {
    const auto r = std::to_chars(m_scratch, m_scratch + SCRATCH_SIZE - 1, v);
    *r.ptr = 0;
    AddScratch(static_cast<int>(r.ptr - m_scratch));
    return *this;
}

TraceStream &TraceStream::AppendShort(int16_t v) { return AppendInt(v); }
TraceStream &TraceStream::AppendShort(uint16_t v) { return AppendInt(v); }

TraceStream &TraceStream::AppendDouble(double v) {
    // "%f" of a very large double needs more than the scratch holds: cut like the buffer would.
    char wide[400];
    const auto r = std::to_chars(wide, wide + sizeof wide, v, std::chars_format::fixed, 6);
    size_t n = r.ec == std::errc() ? static_cast<size_t>(r.ptr - wide) : 0;
    if (n > SCRATCH_SIZE - 1) n = SCRATCH_SIZE - 1;
    std::memcpy(m_scratch, wide, n);
    m_scratch[n] = 0;
    AddScratch(static_cast<int>(n));
    return *this;
}

}  // namespace script
