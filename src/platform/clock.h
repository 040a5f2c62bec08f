#pragma once
// The millisecond tick clock the scheduler reads. It starts far above 2000 because the
// scheduler subtracts 2000 from it. Tests replace the real clock with a virtual one.

#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    // Unsigned milliseconds; wraps after 49 days like the handheld's tick count.
    virtual uint32_t Now() const = 0;
    // Lets up to ms milliseconds pass; a real clock may return early when input arrives.
    virtual void Sleep(uint32_t ms) = 0;
    // True when time only moves through Sleep (tests).
    virtual bool IsVirtual() const = 0;
};

class RealClock final : public Clock {
public:
    RealClock();
    uint32_t Now() const override;
    void Sleep(uint32_t ms) override;
    bool IsVirtual() const override { return false; }

private:
    uint64_t start_;
};

// Time that moves only when the program waits, with actions that run at set times
// (tests post input or close the window that way).
class VirtualClock final : public Clock {
public:
    explicit VirtualClock(uint32_t start = 1000000) : now_(start) {}
    uint32_t Now() const override { return now_; }
    void Sleep(uint32_t ms) override;
    bool IsVirtual() const override { return true; }

    void Advance(uint32_t ms) { Sleep(ms); }
    // Moves time on without running any action: a stall of the whole program.
    void Jump(uint32_t ms) { now_ += ms; }
    // Runs action when the clock reaches time t (at once if it is already there, on the next Sleep).
    void At(uint32_t t, std::function<void()> action);
    bool HasPendingActions() const { return !actions_.empty(); }

private:
    struct Pending {
        uint32_t time;
        uint64_t order;
        std::function<void()> action;
    };
    uint32_t now_;
    uint64_t nextOrder_ = 0;
    std::vector<Pending> actions_;
};

}  // namespace platform
