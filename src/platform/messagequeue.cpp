/*
 * Keeps posted messages in arrival order beside a list of timers. Time is passed in by the caller,
 * and a timer enters the message queue only when PostDueTimers finds it due.
 */
#include "platform/messagequeue.h"

#include <algorithm>

namespace platform {

void MessageQueue::Post(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    posted_.push_back({message, wParam, lParam});
}

bool MessageQueue::Pop(Message &out) {
    if (posted_.empty()) return false;
    out = posted_.front();
    posted_.pop_front();
    return true;
}

bool MessageQueue::Front(Message &out) const {
    if (posted_.empty()) return false;
    out = posted_.front();
    return true;
}

void MessageQueue::SetTimer(uint32_t id, uint32_t periodMs, uint32_t now) {
    // One timer per id: arming again replaces the old one.
    KillTimer(id);
    timers_.push_back({id, periodMs, now + periodMs});
}

void MessageQueue::KillTimer(uint32_t id) {
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [id](const Timer &t) { return t.id == id; }),
                  timers_.end());
}

bool MessageQueue::HasTimer(uint32_t id) const {
    return std::any_of(timers_.begin(), timers_.end(), [id](const Timer &t) { return t.id == id; });
}

int MessageQueue::PostDueTimers(uint32_t now) {
    int posted = 0;
    for (Timer &t : timers_) {
        // The signed difference survives the tick count's wrap: now 5 and due 0xFFFFFFFE give 7,
        // so the timer is due.
        if (static_cast<int32_t>(now - t.due) < 0) continue;
        Post(MSG_TIMER, t.id, 0);
        // The next firing counts from now: a late timer does not fire twice to catch up.
        t.due = now + (t.period ? t.period : 1);
        // A period of 0 was moved on by 1 ms, so a second call with the same now posts nothing.
        ++posted;
    }
    return posted;
}

bool MessageQueue::TimeToNextTimer(uint32_t now, uint32_t &ms) const {
    if (timers_.empty()) return false;
    int64_t best = INT64_MAX;
    for (const Timer &t : timers_) best = std::min<int64_t>(best, static_cast<int32_t>(t.due - now));
    // An overdue timer gives a negative distance, reported as no wait.
    ms = best <= 0 ? 0 : static_cast<uint32_t>(best);
    return true;
}

}  // namespace platform
