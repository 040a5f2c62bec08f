/*
 * Formats a failure message, offers it to an optional hook, writes it to stderr and exits.
 * RunError records its context and message, then fails through Panic with the trace text.
 */
#include "script/panic.h"

#include <cstdio>
#include <cstdlib>

#include "script/tracestream.h"

namespace script {

namespace {

PanicHook g_panicHook = nullptr;
RunErrorInfo g_lastRunError;
bool g_runErrorFlag = false;

}  // namespace

void SetPanicHook(PanicHook hook) { g_panicHook = hook; }

const RunErrorInfo &LastRunError() { return g_lastRunError; }

void Panic(const char *where, const char *what, const char *source, int line) {
    // Large enough for a full trace text and the frame around it.
    static char text[TraceStream::BUFFER_SIZE + 512];
    // Longer text is cut to the buffer, and null arguments are replaced because %s needs a valid
    // string.
    std::snprintf(text, sizeof text, "PANIC %s/%s in file %s line#%d.!!!\n", where ? where : "(null)",
                  what ? what : "(null)", source ? source : "(null)", line);
    if (g_panicHook) g_panicHook(text);
    std::fputs(text, stderr);
    std::fflush(stderr);
    std::exit(1);
}

void RunError(const char *context, const char *message) {
    g_runErrorFlag = true;
    // Stored before Panic, so LastRunError can still return them after a hook leaves by throwing.
    g_lastRunError.context = context ? context : "";
    g_lastRunError.message = message ? message : "";
    TraceStream &trace = TraceStream::Instance();
    trace.Reset();
    trace.Append("Runerror\n---------------------\n");
    Panic("RunError", trace.Text(), SOURCE_CLEXEC, 531);
}

}  // namespace script
