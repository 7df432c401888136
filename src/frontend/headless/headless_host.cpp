/*
 * Runs the clock and the input: poll hands over the events that are due, while idle takes
 * snapshots and moves the time on.
 */
#include "frontend/headless/headless_host.h"

#include <algorithm>

#include "frontend/session.h"

namespace frontend {

void HeadlessHost::bell(machine::BellSource source) {
    ++bells_;
    if (session_) session_->bell_rang(source);
}

void HeadlessHost::poll(machine::Machine&) {
    if (!session_) return;
    player_.deliver_due_input(*session_, now_, [this](const ScriptEvent&) {
        if (timelapse_) timelapse_->input_arrived();
    });
}

void HeadlessHost::idle(machine::Machine&, machine::Ticks deadline, const machine::Wait& wait) {
    if (session_ && timelapse_) timelapse_->at_rest(session_->pc(), now_);
    // After a snapshot the clock stays put for this call.
    if (session_ && player_.take_due_snapshot(*session_, now_)) return;
    if (player_.has_due_event(now_)) return;  // input: the machine's next poll takes it
    machine::Ticks until = std::min(player_.time_of_next(), player_.check_end_of_run(now_, wait));
    // The nearest limit wins, and time never runs backwards: at 100, with a deadline of 500 and an
    // event at 300, the clock goes to 300.
    now_ = std::max(now_, std::min(deadline, until));
}

}  // namespace frontend
