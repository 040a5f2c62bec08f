#include "platform/clock.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace platform {

namespace {

uint64_t SteadyMs() {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Where the real tick count starts: well above the scheduler's 2000 ms look-back.
constexpr uint32_t REAL_CLOCK_ORIGIN = 100000;

}  // namespace

RealClock::RealClock() : start_(SteadyMs()) {}

uint32_t RealClock::Now() const { return static_cast<uint32_t>(SteadyMs() - start_) + REAL_CLOCK_ORIGIN; }

void RealClock::Sleep(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void VirtualClock::At(uint32_t t, std::function<void()> action) {
    actions_.push_back({t, nextOrder_++, std::move(action)});
}

void VirtualClock::Sleep(uint32_t ms) {
    const uint32_t target = now_ + ms;
    for (;;) {
        // The earliest action due by the target time, in the order they were set.
        auto due = actions_.end();
        for (auto it = actions_.begin(); it != actions_.end(); ++it) {
            if (static_cast<int32_t>(it->time - target) > 0) continue;
            if (due == actions_.end() || static_cast<int32_t>(it->time - due->time) < 0 ||
                (it->time == due->time && it->order < due->order))
                due = it;
        }
        if (due == actions_.end()) break;
        if (static_cast<int32_t>(due->time - now_) > 0) now_ = due->time;
        std::function<void()> action = std::move(due->action);
        actions_.erase(due);
        action();
        // An action that posted input ends the wait early, as input would on a real device.
        return;
    }
    now_ = target;
}

}  // namespace platform
