#include "frontend/headless/headless_host.h"

#include <algorithm>

#include "machine/stop.h"

namespace frontend {

void HeadlessHost::poll(machine::Machine&) {
    if (session_) player_.deliver_due_input(*session_, now_);
}

void HeadlessHost::idle(machine::Machine&, machine::Ticks deadline, const machine::Wait& wait) {
    if (session_ && player_.take_due_snapshot(*session_, now_)) return;
    if (player_.has_due_event(now_)) return;  // input: the machine's next poll takes it

    machine::Ticks until = player_.time_of_next();
    if (player_.used_up()) {
        machine::Ticks end = player_.end(), stop_at = end + GRACE;
        if (now_ >= end && wait.for_key()) end_run("the script is used up and the program waits for a key");
        bool pause_began_in_time = wait.kind == machine::Wait::Kind::pause && wait.since < stop_at;
        if (now_ >= stop_at && !pause_began_in_time) end_run("the script is used up");
        until = now_ < end ? end : now_ < stop_at ? stop_at : deadline;
    }
    now_ = std::max(now_, std::min(deadline, until));
}

void HeadlessHost::end_run(const char* why) {
    throw machine::MachineStop{machine::MachineStop::Reason::host_ended, why};
}

}  // namespace frontend
