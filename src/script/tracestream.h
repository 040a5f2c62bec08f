#pragma once
// The machine's diagnostic text: formatted appends that land in a 16 KB buffer only while the
// stream is enabled, which happens on the way to a panic.

#include <cstdint>
#include <memory>

namespace script {

class TraceStream {
public:
    static constexpr int BUFFER_SIZE = 16384;
    static constexpr int SCRATCH_SIZE = 512;

    explicit TraceStream(const char *name);

    // Enables the stream and starts an empty text in a fresh buffer.
    void Reset();
    bool Enabled() const { return enabled_; }
    // The text so far ("" before the first reset).
    const char *Text() const;

    // Appends the value formatted as "%s" ("(null)" for null), "%c", "%d" or "%f"; text beyond
    // 16383 characters is cut. The number forms never depend on the locale.
    TraceStream &Append(const char *text);
    TraceStream &AppendChar(char c);
    TraceStream &AppendChar(unsigned char c);
    TraceStream &AppendShort(int16_t v);
    TraceStream &AppendShort(uint16_t v);
    TraceStream &AppendInt(int32_t v);
    TraceStream &AppendDouble(double v);

    // The process-wide stream, named "dummy".
    static TraceStream &Instance();

private:
    void AddScratch(int length);

    const char *name_;
    std::unique_ptr<char[]> buffer_;
    int length_ = 0;
    char scratch_[SCRATCH_SIZE];
    bool enabled_ = false;
};

}  // namespace script
