/*
 * Formats loader complaints as single debug lines; UTF-16 file names are first cut to their low
 * bytes, so characters above U+00FF print as others.
 */
#include "engine/core/refusal.h"

#include <string>

#include "engine/core/textutil.h"
#include "platform/debugoutput.h"

namespace engine {

void ReportRefusal(std::u16string_view file, const char *reason) { ReportRefusal(WideToNarrow(file), reason); }

void ReportRefusal(std::string_view file, const char *reason) {
    // A string_view need not end in a zero, which %s requires.
    const std::string name(file);
    platform::DebugOutput("Refused %s: %s\n", name.c_str(), reason ? reason : "not readable");
}

void ReportSkippedLine(std::u16string_view file, int line, const char *reason) {
    platform::DebugOutput("%s line %d skipped: %s\n", WideToNarrow(file).c_str(), line, reason);
}

}  // namespace engine
