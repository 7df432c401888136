#pragma once
// The host's keyboard as the PC's, whatever the host's layout. By character
// (the default), a key of the main block that types a character reaches the
// PC as the US key that types that character: a letter as the US key of that
// letter, with the host's own Shift (so Shift and a mode letter is still
// Repeat); a symbol, digit or punctuation as the US key and Shift that make it
// on a US keyboard, the PC's Shift, Ctrl and Alt set for that key while it is
// down. Every other key (the direction keys, the keypad, the function keys,
// Ctrl, Alt, Shift, the locks, Enter, Esc, Backspace, Tab, Space) and a key
// that types no character goes by its place, as every key does by place.
//
// Ctrl, Alt and the main block's = and + key (or the key that types the
// layout's +) are the PC's Ctrl, Alt and keypad Plus, the hot key, for an X
// server may take Ctrl+Alt+keypad Plus for itself and a laptop has no keypad.
//
// The window and the web page share it: each tells it the key's place and the
// character the layout gives it (SDL's text input or key symbol, the browser's
// KeyboardEvent.key).

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "frontend/key_places.h"
#include "frontend/options.h"
#include "machine/machine.h"

namespace frontend {

struct HostKeyEvent {
    KeyPlace place;
    bool down = true;
    // The character the host's layout gives the key as it is pressed, its
    // Shift and AltGr applied, when it is one of printable ASCII; none when it
    // gives none (with Ctrl, a dead key) or the host cannot tell.
    std::optional<char> character;
    // The host's Ctrl and Alt are held.
    bool ctrl = false, alt = false;
};

class HostKeyboard {
public:
    explicit HostKeyboard(KeyMapping mapping) : mapping_(mapping) {}

    // Hands a key going down or coming up to the PC's keyboard; returns the
    // codes it sent, in order (a break code with bit 7 set). Host repeats are
    // the caller's to drop: the PC's keyboard repeats a held key itself. The
    // release of a key sends the break code of what its press sent.
    std::vector<std::uint8_t> deliver(machine::Machine& machine, const HostKeyEvent& event);

    // Releases every key the PC's keyboard holds (the host lost the keyboard,
    // so it will not report those keys coming up); returns the codes sent.
    std::vector<std::uint8_t> release_all(machine::Machine& machine);

private:
    struct Sent {
        std::uint8_t make_code;
        bool modifiers_set;  // the PC's Shift, Ctrl and Alt were set for it
    };

    Sent press(machine::Machine& machine, const HostKeyEvent& event, std::vector<std::uint8_t>& codes);
    void match_modifiers_to_host(machine::Machine& machine, std::vector<std::uint8_t>& codes);
    bool host_holds(std::uint8_t make_code) const;

    KeyMapping mapping_;
    std::map<std::uint16_t, Sent> held_;  // by the host key's place (its USB usage)
};

}  // namespace frontend
