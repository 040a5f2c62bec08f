#pragma once
// Diagnostics for the developer: printed to stderr only when MORVANE_DEBUG is set, the way
// the handheld sent them to an attached debugger and nowhere else.

#include <functional>
#include <string>

namespace platform {

void DebugOutput(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Tests take every formatted text instead of stderr, whether or not MORVANE_DEBUG is set;
// an empty hook goes back to stderr.
using DebugOutputHook = std::function<void(const std::string &text)>;
void SetDebugOutputHook(DebugOutputHook hook);

}  // namespace platform
