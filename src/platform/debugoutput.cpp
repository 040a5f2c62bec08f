/*
 * Formats diagnostics for the installed hook, or for stderr when there is none and the environment
 * asks for them.
 */
#include "platform/debugoutput.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace platform {

namespace {
DebugOutputHook &Hook() {
    static DebugOutputHook hook;
    return hook;
}
}  // namespace

void SetDebugOutputHook(DebugOutputHook hook) { Hook() = std::move(hook); }

void DebugOutput(const char *format, ...) {
    // Read once, on the first call; later changes to the environment have no effect.
    static const bool enabled = std::getenv("MORVANE_DEBUG") != nullptr;
    if (!enabled && !Hook()) return;
    va_list args;
    va_start(args, format);
    if (Hook()) {
        // Text for the hook is cut at 1023 characters.
        char text[1024];
        std::vsnprintf(text, sizeof text, format, args);
        Hook()(text);
    } else {
        std::vfprintf(stderr, format, args);
    }
    va_end(args);
}

}  // namespace platform
