#pragma once
// Plays a script into a session: hands over the input events that have fallen
// due, and the snapshots once the machine has settled (the frontend calls
// `take_due_snapshot` when the machine idles). Events at one moment keep
// their order: input after a snapshot waits until the snapshot is taken.

#include <cstddef>
#include <functional>

#include "frontend/script.h"
#include "frontend/session.h"
#include "machine/host.h"

namespace frontend {

class ScriptPlayer {
public:
    explicit ScriptPlayer(Script script, machine::Ticks start = 0) : script_(std::move(script)), start_(start) {}

    // Applies the due input events up to the first due snapshot; tells
    // `applied`, when given, of each.
    void deliver_due_input(Session& session, machine::Ticks now,
                           const std::function<void(const ScriptEvent&)>& applied = {});
    // Takes one due snapshot if the next event is one; true if it did.
    bool take_due_snapshot(Session& session, machine::Ticks now);

    bool has_due_event(machine::Ticks now) const { return !used_up() && time_of_next() <= now; }
    bool used_up() const { return next_ >= script_.events.size(); }
    machine::Ticks time_of_next() const;
    // When the script's last line falls, trailing waits included.
    machine::Ticks end() const { return start_ + script_.end; }

    // The end of a run that stops with its script: once the script is used up,
    // when the program waits for a key, or one second after the last line (a
    // pause begun before then runs to its end). Throws MachineStop when the run
    // is over; otherwise returns when to look again (TICKS_NEVER: not before
    // the machine's own deadline).
    machine::Ticks check_end_of_run(machine::Ticks now, const machine::Wait& wait) const;

    // How long a run goes on after its script is used up while the program keeps busy.
    static constexpr machine::Ticks GRACE = machine::TIMER_HZ;

private:
    Script script_;
    machine::Ticks start_;
    std::size_t next_ = 0;
};

}  // namespace frontend
