#pragma once
// The window's message queue and its timers. Timers become timer messages when due, each
// at most once per turn of the loop, and only when no other message waits (as on the handheld).

#include <cstdint>
#include <deque>
#include <vector>

#include "platform/messages.h"

namespace platform {

class MessageQueue {
public:
    void Post(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);
    // Takes the oldest posted message; false when none waits.
    bool Pop(Message &out);
    // Looks at the oldest posted message without taking it.
    bool Front(Message &out) const;
    bool Empty() const { return posted_.empty(); }
    void Clear() { posted_.clear(); }

    // Arms (or re-arms) timer id: it falls due period ms from now, and every period after.
    void SetTimer(uint32_t id, uint32_t periodMs, uint32_t now);
    void KillTimer(uint32_t id);
    void KillAllTimers() { timers_.clear(); }
    bool HasTimer(uint32_t id) const;
    // Posts one timer message for every timer due at now and moves it a period on; returns how many.
    int PostDueTimers(uint32_t now);
    // Milliseconds until the earliest timer falls due (0 if one is due); false when none is armed.
    bool TimeToNextTimer(uint32_t now, uint32_t &ms) const;

private:
    struct Timer {
        uint32_t id;
        uint32_t period;
        uint32_t due;
    };
    std::deque<Message> posted_;
    std::vector<Timer> timers_;
};

}  // namespace platform
