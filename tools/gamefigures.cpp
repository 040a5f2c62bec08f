// Figures of the whole program, for the measuring script (scripts/measure.sh):
//   gamefigures startup <program folder> <start ns>
//     starts the program as its entry does (real clock; a window unless MORVANE_HEADLESS is
//     set or none can be opened), closes it at its first presented frame of a screen and
//     prints "startup_ms <ms>": the wall time from <start ns> (CLOCK_REALTIME nanoseconds,
//     taken by the caller just before starting this process) to that present.
//   gamefigures play <program folder> <input file>
//     plays the input file headless on the virtual clock (as the game runner does) and prints
//     "played_ms <virtual ms>" and "peak_rss_kb <kB>", the process's peak resident memory.
// Exit code 0 on success, 1 when the program or the input fails, 2 for a bad command line.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "engine/shell/screenmanager.h"
#include "engine/shell/shell.h"
#include "lib/gamerun.h"
#include "lib/inputscript.h"
#include "platform/clock.h"
#include "platform/messagequeue.h"
#include "platform/messages.h"
#include "platform/platform.h"
#include "platform/programfolder.h"
#include "platform/video.h"
#include "programhooks.h"

namespace {

int64_t RealtimeNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The program's own video, noting the wall time of the first frame presented while a screen
// is current; the next pump of events then asks the program to close.
class FirstFrameVideo final : public platform::Video {
public:
    explicit FirstFrameVideo(std::unique_ptr<platform::Video> inner) : inner_(std::move(inner)) {}
    bool Open(const std::string &title, int width, int height) override { return inner_->Open(title, width, height); }
    void Close() override { inner_->Close(); }
    bool HasDisplay() const override { return inner_->HasDisplay(); }
    void Present(const uint16_t *pixels, int width, int height, int pitch) override {
        inner_->Present(pixels, width, height, pitch);
        if (firstNs_ == 0 && engine::CurrentScreen()) firstNs_ = RealtimeNs();
    }
    void PumpEvents(platform::MessageQueue &queue) override {
        inner_->PumpEvents(queue);
        if (firstNs_ != 0 && !closed_) {
            closed_ = true;
            queue.Post(platform::MSG_CLOSE);
        }
    }
    void WaitEvents(uint32_t ms, platform::Clock &clock) override {
        if (firstNs_ != 0) ms = 0;
        inner_->WaitEvents(ms, clock);
    }
    void SetTitle(const std::string &title) override { inner_->SetTitle(title); }
    void Raise() override { inner_->Raise(); }
    void CaptureStylus(bool captured) override { inner_->CaptureStylus(captured); }
    void ShowMessageBox(const std::string &text, const std::string &caption) override {
        inner_->ShowMessageBox(text, caption);
    }
    int64_t FirstNs() const { return firstNs_; }

private:
    std::unique_ptr<platform::Video> inner_;
    int64_t firstNs_ = 0;
    bool closed_ = false;
};

int Startup(const char *folder, const char *startNs) {
    char *end = nullptr;
    const long long start = std::strtoll(startNs, &end, 10);
    if (!end || *end || start <= 0) {
        std::fprintf(stderr, "gamefigures: bad start time %s\n", startNs);
        return 2;
    }
    platform::SetProgramFolder(folder);
    const char *headless = std::getenv("MORVANE_HEADLESS");
    const bool windowed = !(headless && *headless && std::strcmp(headless, "0") != 0);
    auto video = std::make_unique<FirstFrameVideo>(windowed ? platform::CreateSdlVideo() : platform::CreateHeadlessVideo());
    FirstFrameVideo *timing = video.get();
    platform::Platform p(std::make_unique<platform::RealClock>(), std::move(video));
    p.useInstanceLock = false;
    engine::SetGameHooks(ProgramGameHooks());
    const int code = engine::WinMainBody(p);
    engine::SetGameHooks({});
    if (timing->FirstNs() == 0) {
        std::fprintf(stderr, "gamefigures: the program ended (%d) before it presented a frame\n", code);
        return 1;
    }
    std::printf("startup_ms %.1f\n", static_cast<double>(timing->FirstNs() - start) / 1e6);
    return 0;
}

long PeakRssKb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

int Play(const char *folder, const char *inputFile) {
    std::ifstream in(inputFile, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "gamefigures: cannot read %s\n", inputFile);
        return 2;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    tools::InputScript script;
    std::string error;
    if (!tools::ParseInputScript(text, script, error)) {
        std::fprintf(stderr, "gamefigures: %s: %s\n", inputFile, error.c_str());
        return 2;
    }
    tools::GameRunOptions options;
    options.programFolder = folder;
    const tools::GameRunResult result = tools::RunGame(ProgramGameHooks(), script, options);
    if (!result.ok) {
        std::fprintf(stderr, "gamefigures: %s\n", result.error.c_str());
        return 1;
    }
    std::printf("played_ms %u\n", result.endMs);
    std::printf("peak_rss_kb %ld\n", PeakRssKb());
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc == 4 && std::strcmp(argv[1], "startup") == 0) return Startup(argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "play") == 0) return Play(argv[2], argv[3]);
    std::fprintf(stderr, "usage: gamefigures startup <program folder> <start ns>\n"
                         "       gamefigures play <program folder> <input file>\n");
    return 2;
}
