#pragma once
// Why a loader refused a file, told to the developer in one line (shown with MORVANE_DEBUG=1).
// A parser names the reason through an optional out parameter; the loader that knows the
// file's name reports it and still returns what its contract gives (null, -1, a default).

#include <string_view>

namespace engine {

// Stores reason in *why when the caller asked for one (why not null).
inline void SetReason(const char **why, const char *reason) {
    if (why) *why = reason;
}

// "Refused <file>: <reason>" through the debug output; a null reason reads "not readable".
void ReportRefusal(std::u16string_view file, const char *reason);
void ReportRefusal(std::string_view file, const char *reason);
// "<file> line <n> skipped: <reason>": a loader that reads on past a line it cannot use tells
// the first such line.
void ReportSkippedLine(std::u16string_view file, int line, const char *reason);

}  // namespace engine
