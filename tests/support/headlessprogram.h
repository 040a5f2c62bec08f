#pragma once
// The whole program, headless on the virtual clock: the program folder it reads (put back
// afterwards), a platform with the headless window and without the instance lock, and the
// game's hooks (cleared afterwards). Run goes through the shell's main body until the
// program closes; what a test does meanwhile it schedules on the clock.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/shell/engine.h"
#include "engine/shell/shell.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "platform/programfolder.h"

namespace testsupport {

class HeadlessProgram {
public:
    // An empty folder keeps the program folder as it is.
    explicit HeadlessProgram(const engine::GameHooks &hooks, const std::string &folder = "")
        : savedFolder_(platform::ProgramFolder()) {
        if (!folder.empty()) platform::SetProgramFolder(folder);
        auto clock = std::make_unique<platform::VirtualClock>();
        clock_ = clock.get();
        platform_ = std::make_unique<platform::Platform>(std::move(clock), platform::CreateHeadlessVideo());
        platform_->useInstanceLock = false;
        engine::SetGameHooks(hooks);
        start_ = clock_->Now();
    }
    ~HeadlessProgram() {
        engine::SetGameHooks({});
        platform::SetProgramFolder(savedFolder_);
    }
    HeadlessProgram(const HeadlessProgram &) = delete;
    HeadlessProgram &operator=(const HeadlessProgram &) = delete;

    platform::Platform &Platform() { return *platform_; }
    platform::VirtualClock &Clock() { return *clock_; }
    // The clock's time when the program was set up.
    uint32_t Start() const { return start_; }
    // The shell's main body, until the program ends; its exit code.
    int Run() { return engine::WinMainBody(*platform_); }

private:
    std::string savedFolder_;
    platform::VirtualClock *clock_ = nullptr;
    std::unique_ptr<platform::Platform> platform_;
    uint32_t start_ = 0;
};

}  // namespace testsupport
