/*
 * Walks a script's events with one cursor, which input delivery and snapshots both advance, each
 * stopping at the other's events, and decides when the run ends with its script.
 */
#include "frontend/script_player.h"

#include "machine/stop.h"

namespace frontend {

machine::Ticks ScriptPlayer::time_of_next() const {
    return used_up() ? machine::TICKS_NEVER : start_ + script_.events[next_].at;
}

void ScriptPlayer::deliver_due_input(Session& session, machine::Ticks now,
                                     const std::function<void(const ScriptEvent&)>& applied) {
    while (has_due_event(now) && !script_.events[next_].is_snapshot()) {
        // The cursor moves on before the event is applied, so one that throws is not applied
        // again.
        const ScriptEvent& event = script_.events[next_++];
        try {
            session.apply(event);
        } catch (const ScriptLineFailed& e) {
            throw ScriptError(script_.source, event.line, e.what());
        }
        if (applied) applied(event);
    }
}

machine::Ticks ScriptPlayer::check_end_of_run(machine::Ticks now, const machine::Wait& wait) const {
    if (!used_up()) return machine::TICKS_NEVER;
    auto end_run = [](const char* why) {
        throw machine::MachineStop{machine::MachineStop::Reason::host_ended, why};
    };
    machine::Ticks stop_at = end() + GRACE;
    if (now >= end() && wait.for_key()) end_run("the script is used up and the program waits for a key");
    // Such a pause may outlast `stop_at`; the run then goes on until a later call finds a
    // different wait.
    bool pause_began_in_time = wait.kind == machine::Wait::Kind::pause && wait.since < stop_at;
    if (now >= stop_at && !pause_began_in_time) end_run("the script is used up");
    // Before the end, look again at the end; within the grace, at `stop_at`; after it, with a
    // pause still running, no time is set.
    return now < end() ? end() : now < stop_at ? stop_at : machine::TICKS_NEVER;
}

bool ScriptPlayer::take_due_snapshot(Session& session, machine::Ticks now) {
    if (!has_due_event(now) || !script_.events[next_].is_snapshot()) return false;
    session.apply(script_.events[next_++]);
    return true;
}

}  // namespace frontend
