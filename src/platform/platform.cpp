/*
 * Joins clock, window and message queue into the loop the program runs on, and adds the services
 * around it: message boxes, free memory and the single-instance lock. A turn of the loop pumps
 * window events into the queue, hands out the oldest message, and turns to timers only when none
 * waits. With nothing due it sleeps until the next timer or an event. The current instance is a
 * plain pointer that SetCurrent must fill before Current is used.
 */
#include "platform/platform.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// Not owned; the destructor clears it only if it still points to the dying instance.
Platform *g_current = nullptr;

// How long a wait may last when no timer is armed and no window can wake it (virtual clock):
// nothing could ever happen, which in a test is a fault worth stopping for.
constexpr uint32_t IDLE_WAIT_MS = 1000;

}  // namespace

Platform::Platform(std::unique_ptr<Clock> clock, std::unique_ptr<Video> video)
    : clock_(std::move(clock)), video_(std::move(video)) {}

Platform::~Platform() {
    ReleaseInstanceLock();
    if (g_current == this) g_current = nullptr;
}

std::unique_ptr<Platform> Platform::CreateDefault() {
    const char *headless = std::getenv("MORVANE_HEADLESS");
    // Unset, empty and "0" all mean a window; any other value means headless.
    const bool windowed = !(headless && *headless && std::strcmp(headless, "0") != 0);
    return std::make_unique<Platform>(std::make_unique<RealClock>(),
                                      windowed ? CreateSdlVideo() : CreateHeadlessVideo());
}

bool Platform::GetMessage(Message &out) {
    for (;;) {
        video_->PumpEvents(queue_);
        // The quit message takes its turn behind earlier ones, and is still copied to out with the
        // exit code in wParam.
        if (queue_.Pop(out)) return out.message != MSG_QUIT;
        // The posted timer messages are taken on the next turn, after the window has been pumped
        // again.
        if (queue_.PostDueTimers(GetTickCount()) > 0) continue;
        uint32_t wait = 0;
        if (!queue_.TimeToNextTimer(GetTickCount(), wait)) {
            // IsVirtual is what permits the cast to VirtualClock. A pending action may still post
            // something, so only a clock without one stops the program.
            if (clock_->IsVirtual() && !static_cast<VirtualClock &>(*clock_).HasPendingActions()) {
                std::fprintf(stderr, "message loop would wait forever: no timer, no input\n");
                std::abort();
            }
            wait = IDLE_WAIT_MS;
        }
        video_->WaitEvents(wait, *clock_);
    }
}

bool Platform::PeekMessage(Message &out) {
    video_->PumpEvents(queue_);
    // Due timers are posted for real here, so a later GetMessage finds them in the queue.
    if (queue_.Empty()) queue_.PostDueTimers(GetTickCount());
    return queue_.Front(out);
}

void Platform::PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    queue_.Post(message, wParam, lParam);
}

void Platform::PostQuitMessage(int code) { queue_.Post(MSG_QUIT, static_cast<uintptr_t>(code), 0); }

bool Platform::OpenWindow(const std::string &title) {
    return video_->Open(title, device_.Width(), device_.Height());
}

void Platform::CloseWindow() { video_->Close(); }

void Platform::ShowMessageBox(const std::string &text, const std::string &caption) {
    std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    // A hook replaces the box on screen, not the line on stderr.
    if (messageBoxHook) {
        messageBoxHook(text, caption);
        return;
    }
    video_->ShowMessageBox(text, caption);
}

uint32_t Platform::AvailablePhysicalMemory() const {
    const uint64_t bytes = memoryQuery ? memoryQuery() : ReadAvailableMemory();
    // 5 GB is reported as 0xFFFFFFFF, not as the 1 GB that narrowing would leave.
    return bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(bytes);
}

std::string Platform::DeviceString() const {
    if (const char *device = std::getenv("MORVANE_DEVICE")) return device;
    return "Linux SDL2";
}

bool Platform::AcquireInstanceLock(const std::string &title) {
    // A second call while the lock is held succeeds without opening the file again.
    if (!useInstanceLock || lockFd_ >= 0) return true;
    std::string folder = lockFolder;
    if (folder.empty()) {
        const char *runtime = std::getenv("XDG_RUNTIME_DIR");
        folder = runtime && *runtime ? runtime : "/tmp";
    }
    const std::string path = folder + "/" + title + ".lock";
    // Close-on-exec keeps a started program from inheriting the descriptor, and the lock with it.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return true;  // no lock can be had: run rather than refuse
    // Non-blocking: a lock held elsewhere fails at once instead of waiting for its holder to end.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    // The descriptor must stay open, since the lock lasts only as long as it does. The file itself
    // stays on disk after the release.
    lockFd_ = fd;
    return true;
}

void Platform::ReleaseInstanceLock() {
    if (lockFd_ < 0) return;
    ::flock(lockFd_, LOCK_UN);
    ::close(lockFd_);
    lockFd_ = -1;
}

Platform &Current() { return *g_current; }
bool HasCurrent() { return g_current != nullptr; }
void SetCurrent(Platform *platform) { g_current = platform; }

uint64_t ReadAvailableMemory() {
    FILE *f = std::fopen("/proc/meminfo", "r");
    if (!f) return 0;
    char line[256];
    uint64_t kb = 0;
    while (std::fgets(line, sizeof(line), f)) {
        unsigned long long value = 0;
        // Only the line with this label yields a value; the others leave the count at 1 short and
        // are passed over.
        if (std::sscanf(line, "MemAvailable: %llu kB", &value) == 1) {
            kb = value;
            break;
        }
    }
    std::fclose(f);
    // The figure is in units of 1024 bytes; with no matching line it stays 0.
    return kb * 1024;
}

}  // namespace platform
