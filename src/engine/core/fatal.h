#pragma once
// Fatal reports of the shell: the text goes to "halvex_error.txt" in the program folder
// (when it can be opened),
// to stderr and to a message box titled with the product title; then the process exits.

#include <string>

namespace engine {

// A required data file could not be opened: reports it and exits with code 0.
[[noreturn]] void FatalFileOpen(const std::u16string &name);
// A required data file was found but does not read as its format: reports it ("Damaged
// file:") and exits with code 0, as for a missing one.
[[noreturn]] void FatalFileDamaged(const std::u16string &name);

// An unexpected failure while presenting: reports source, line and texts, exits with code 1.
// A null text is shown as "<NULL>".
[[noreturn]] void FatalAssert(const std::u16string &source, int line, const std::u16string &what,
                              const char *text1, const char *text2);

// Tests replace the exit so a fatal path can be observed; the hook must not return.
using FatalExitHook = void (*)(int code, const std::u16string &text);
void SetFatalExitHook(FatalExitHook hook);

}  // namespace engine
