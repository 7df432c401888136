#pragma once
// When the program begins to wait for a key on a screen: the first time the
// foreground asks the keyboard and finds nothing after the run began, after
// it took a keystroke, or after the screen changed. A key typed from then on
// is taken on that screen, however slowly the machine runs, so that whoever
// types on the program's behalf (a test, a tool) types only then.

#include <optional>
#include <set>
#include <string>

#include "machine/host.h"
#include "machine/types.h"

namespace frontend {

class KeyWaitWatch {
public:
    void keystroke_taken() { announced_ = false; }
    // The screen shows `place` now: a wait there is a wait on another screen
    // than the one announced when the place has changed in between (a hot key
    // opens the editor over the prompt that an End went back to).
    void place_shown(const std::string& place) {
        if (place != place_) announced_ = false;
    }

    // The foreground found no key on the screen `place`; the place, when this
    // is a wait not announced yet.
    std::optional<std::string> found_none(const std::string& place);

private:
    bool announced_ = false;
    std::string place_;
};

// The codes a host sent the PC's keyboard that the foreground has not taken
// yet: a code is taken when a keyboard interrupt reads it, unless the BIOS
// makes a keystroke of it, which is taken when the foreground takes that from
// the buffer. A key let go after its press was taken is let go on the screen
// that took it.
class KeysInFlight {
public:
    // The host sent the codes numbered after `last_before` up to `last`, at `at`.
    void sent(machine::KeyNumber last_before, machine::KeyNumber last, machine::Ticks at);
    void reached(machine::KeyNumber number, machine::KeyStage stage);
    std::size_t count() const { return numbers_.size(); }
    // Codes wait for the program at `now`: for the mouse's puck, which stays
    // off the pad meanwhile, a code the program never takes waits a second at most.
    bool waiting(machine::Ticks now) const {
        return !numbers_.empty() && now - last_sent_at_ < machine::ticks_from_milliseconds(1000);
    }

private:
    std::set<machine::KeyNumber> numbers_;
    machine::Ticks last_sent_at_ = 0;
    machine::KeyNumber last_read_ = machine::NO_KEY_NUMBER;
};

}  // namespace frontend
