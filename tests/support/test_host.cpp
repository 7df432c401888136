/*
 * Keeps the virtual clock and the queue of scheduled actions. Each idle call either runs the
 * earliest action that is due, ends the run by throwing MachineStop, or moves the clock to the
 * next action or the deadline, whichever is first.
 */
#include "support/test_host.h"

#include <algorithm>

namespace testing_support {

void TestHost::at(machine::Ticks at, std::function<void(machine::Machine&)> action) {
    events_.emplace(at, std::move(action));
}

void TestHost::idle(machine::Machine& m, machine::Ticks deadline, const machine::Wait& wait) {
    if (!events_.empty() && events_.begin()->first <= now_) {
        auto action = std::move(events_.begin()->second);
        // Off the queue before it runs, so an action can schedule others without being run twice
        // itself.
        events_.erase(events_.begin());
        last_event_ = now_;
        action(m);
        return;
    }
    if (wait.for_key() && events_.empty())
        throw machine::MachineStop{machine::MachineStop::Reason::host_ended, "waiting for a key with nothing scheduled"};
    machine::Ticks next = events_.empty() ? deadline : std::min(deadline, events_.begin()->first);
    if (events_.empty() && end_when_quiet_for != machine::TICKS_NEVER && next >= last_event_ + end_when_quiet_for)
        throw machine::MachineStop{machine::MachineStop::Reason::host_ended, "nothing scheduled for a while"};
    if (next >= end_at) throw machine::MachineStop{machine::MachineStop::Reason::host_ended, "time is up"};
    now_ = std::max(now_, next);
}

}  // namespace testing_support
