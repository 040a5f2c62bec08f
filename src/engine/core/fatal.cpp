#include "engine/core/fatal.h"

#include <cstdio>
#include <cstdlib>

#include "engine/core/textutil.h"
#include "platform/platform.h"

namespace engine {

namespace {

FatalExitHook g_exitHook = nullptr;

[[noreturn]] void Report(const std::u16string &text, int code) {
    const std::string narrow = WideToNarrow(text);
    // Beside the executable, like the settings file, whatever folder the program was started from.
    const std::string path = WideToNarrow(MakeProgramPath(u"halvex_error.txt"));
    if (FILE *f = std::fopen(path.c_str(), "wt")) {
        std::fprintf(f, "%s", narrow.c_str());
        std::fclose(f);
    }
    if (g_exitHook) g_exitHook(code, text);
    // The shell is stopped while the box is up: nothing here returns to the message loop.
    if (platform::HasCurrent()) platform::Current().ShowMessageBox(narrow, "Morvane II - Orrindel");
    else std::fprintf(stderr, "%s\n", narrow.c_str());
    std::exit(code);
}

}  // namespace

void SetFatalExitHook(FatalExitHook hook) { g_exitHook = hook; }

void FatalFileOpen(const std::u16string &name) {
    Report(u"Failed to open file:\n" + name + u"\nexiting application.", 0);
}

void FatalFileDamaged(const std::u16string &name) {
    Report(u"Damaged file:\n" + name + u"\nexiting application.", 0);
}

void FatalAssert(const std::u16string &source, int line, const std::u16string &what, const char *text1,
                 const char *text2) {
    const std::u16string t1 = NarrowToWide(text1 ? text1 : "<NULL>");
    const std::u16string t2 = NarrowToWide(text2 ? text2 : "<NULL>");
    Report(u"In " + source + u":" + NarrowToWide(std::to_string(line)) + u"\n\n" + what + u"\n" + t1 + u"\n" + t2 +
               u"\n\nexiting application.",
           1);
}

}  // namespace engine
