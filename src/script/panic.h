#pragma once
// The script machine's one way to fail: Panic formats "PANIC where/what in file source line#N.!!!"
// bounded, writes it to stderr and ends the process with exit code 1. RunError is a script
// run-time error: it prepares the trace text and panics with it.

#include <string>

namespace script {

[[noreturn]] void Panic(const char *where, const char *what, const char *source, int line);

// context names the operation that failed and message what went wrong; neither is part of the
// panic text (they are kept for LastRunError).
[[noreturn]] void RunError(const char *context, const char *message);

// Tests and fuzzers replace the exit: the hook receives the formatted text and must not return
// (it may throw). A returning hook still ends the process. Null restores the default.
using PanicHook = void (*)(const char *text);
void SetPanicHook(PanicHook hook);

// The context and message of the last RunError, for diagnostics and tests.
struct RunErrorInfo {
    std::string context;
    std::string message;
};
const RunErrorInfo &LastRunError();

// Source names and lines of the machine's panic calls.
inline constexpr const char *SOURCE_CLEXEC = "Plugins\\Script\\CLEXEC";
inline constexpr const char *SOURCE_INSTRS = "Plugins\\Script\\Instrs";

}  // namespace script
