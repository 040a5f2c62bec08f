// The built program as a child process, headless: SIGTERM and SIGINT end it cleanly with exit
// code 0, during its start-up and once it runs, also with a title song that libxmp cannot play.

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

void WaitMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// True once the process catches `signal` (its handler is installed), false when it ends first
// or within the time given.
bool CatchesSignal(pid_t pid, int signal, int timeoutMs) {
    const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < until) {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("SigCgt:", 0) != 0) continue;
            const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
            if (mask & (1ull << (signal - 1))) return true;
        }
        if (waitpid(pid, nullptr, WNOHANG) != 0) return false;
        WaitMs(5);
    }
    return false;
}

// The headless program of `folder`, with its own lock folder so that runs in parallel do not
// see each other as a second instance.
class Child {
public:
    explicit Child(const fs::path &folder) : runtime_(fs::temp_directory_path() / ("morvane_rt_" + Unique())) {
        fs::create_directories(runtime_);
        std::vector<std::string> env;
        for (char **e = environ; *e; ++e) {
            const std::string entry = *e;
            if (entry.rfind("XDG_RUNTIME_DIR=", 0) == 0 || entry.rfind("MORVANE_", 0) == 0 ||
                entry.rfind("SDL_AUDIODRIVER=", 0) == 0)
                continue;
            env.push_back(entry);
        }
        env.push_back("XDG_RUNTIME_DIR=" + runtime_.string());
        env.push_back("MORVANE_HEADLESS=1");
        env.push_back("SDL_AUDIODRIVER=dummy");
        std::vector<char *> envp;
        for (std::string &e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string program = (folder / "morvane").string();
        char *argv[] = {program.data(), nullptr};
        if (posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) pid_ = -1;
    }
    ~Child() {
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        std::error_code ignored;
        fs::remove_all(runtime_, ignored);
    }

    pid_t Pid() const { return pid_; }
    bool Running() {
        if (ended_) return false;
        const pid_t r = waitpid(pid_, &status_, WNOHANG);
        if (r == pid_) ended_ = true;
        return !ended_;
    }
    // Waits up to timeoutMs for the end; true when it ended.
    bool WaitEnd(int timeoutMs) {
        const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Running() && Clock::now() < until) WaitMs(5);
        return ended_;
    }
    // "exit 0", "exit N" or "signal N".
    std::string Outcome() const {
        if (!ended_) return "running";
        if (WIFEXITED(status_)) return "exit " + std::to_string(WEXITSTATUS(status_));
        if (WIFSIGNALED(status_)) return "signal " + std::to_string(WTERMSIG(status_));
        return "?";
    }

private:
    static std::string Unique() {
        static int count = 0;
        return std::to_string(getpid()) + "_" + std::to_string(++count);
    }

    fs::path runtime_;
    pid_t pid_ = -1;
    int status_ = 0;
    bool ended_ = false;
};

// Signals the running program and expects a clean end within a second.
void EndsCleanlyOn(const fs::path &folder, int signal, int runMs) {
    Child child(folder);
    ASSERT_GT(child.Pid(), 0);
    ASSERT_TRUE(CatchesSignal(child.Pid(), signal, 10000)) << child.Outcome();
    WaitMs(runMs);
    ASSERT_TRUE(child.Running()) << child.Outcome();
    kill(child.Pid(), signal);
    EXPECT_TRUE(child.WaitEnd(1000)) << "still running a second after the signal";
    EXPECT_EQ(child.Outcome(), "exit 0");
}

TEST(Program, HeadlessSignalsEndItWithExitCodeZero) {
    struct Case {
        const char *name;
        int signal;
        int runMs;  // from the moment the program catches the signal
    };
    const Case cases[] = {
        {"SIGTERM while running", SIGTERM, 1500},
        {"SIGINT while running", SIGINT, 1500},
        {"SIGTERM during start-up", SIGTERM, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EndsCleanlyOn(MORVANE_PROGRAM_DIR, c.signal, c.runMs);
    }
}

// A program folder of its own: the built program and data set, and the crafted module as a loose
// title song (loose files come before the archive).
TEST(Program, RunsWithAnUnplayableTitleSongAndEndsCleanly) {
    const fs::path folder = fs::temp_directory_path() / ("morvane_prog_" + std::to_string(getpid()));
    fs::create_directories(folder / "music");
    for (const char *file : {"morvane", "data.zip"}) {
        std::error_code linked;
        fs::create_hard_link(fs::path(MORVANE_PROGRAM_DIR) / file, folder / file, linked);
        if (linked) fs::copy_file(fs::path(MORVANE_PROGRAM_DIR) / file, folder / file);
    }
    fs::copy_file(fs::path(MORVANE_FIXTURES_DIR) / "sound" / "nochannels.xm", folder / "music" / "m2title.xm");
    EndsCleanlyOn(folder, SIGTERM, 2000);
    fs::remove_all(folder);
}

}  // namespace
