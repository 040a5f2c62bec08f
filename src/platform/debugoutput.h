#pragma once
// Diagnostics for the developer: printed to stderr only when MORVANE_DEBUG is set, the way
// the handheld sent them to an attached debugger and nowhere else.

namespace platform {

void DebugOutput(const char *format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace platform
