#pragma once
// The short notes a window shows over its picture, never in the PC's own
// screen: one at a time, each for about two seconds (what F12 or Print wrote,
// a screenshot that could not be written). The first time the edit screen
// shows, a line of hints stands there for five seconds, or until the first key.
// The window and the web page share it; each draws the note its own way.

#include <string>
#include <string_view>

#include "machine/types.h"

namespace frontend {

class WindowNotes {
public:
    // Without hints the edit screen gets none.
    explicit WindowNotes(bool hints) : hint_to_come_(hints) {}

    // Shows `text` from `now` on, in place of any note standing.
    void note(std::string_view text, machine::Ticks now);
    // The place the window's title names now ("edit screen" ...).
    void place_shown(std::string_view place, machine::Ticks now);
    // A key went down: the hint goes.
    void key_pressed();

    // The note standing at `now`, in code page 437 (the adapter's characters); "" for none.
    const std::string& at(machine::Ticks now);
    // When the note standing goes (TICKS_NEVER: none stands).
    machine::Ticks next_change() const { return text_.empty() ? machine::TICKS_NEVER : until_; }

    static constexpr machine::Ticks NOTE_TIME = machine::ticks_from_milliseconds(2000);
    static constexpr machine::Ticks HINT_TIME = machine::ticks_from_milliseconds(5000);
    // "+ menu · Space sets a point · arrows or mouse move · F1-F4 colours", the dots code page 437's 0xFA.
    static constexpr std::string_view HINT = "+ menu \xFA Space sets a point \xFA arrows or mouse move \xFA F1-F4 colours";

private:
    void show(std::string text, machine::Ticks until, bool hint);

    std::string text_;
    machine::Ticks until_ = 0;
    bool hint_standing_ = false;
    bool hint_to_come_;
};

}  // namespace frontend
