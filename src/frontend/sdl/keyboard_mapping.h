#pragma once
// SDL's key events to the PC's keyboard, through the host keyboard
// (../host_keyboard.h). A key of the main block goes by the character it
// types, which SDL tells in a text event that follows the key's own event:
// such a key waits for that text until the next event, or until the events
// at hand are all taken (finish). A key pressed with Ctrl or the left Alt
// types no text; a letter then goes by its key symbol, another key by its
// place, as a key does that no text follows.

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "frontend/host_keyboard.h"
#include "frontend/options.h"
#include "machine/machine.h"

namespace frontend {

// The make code of the PC key at this place; none for keys the PC keyboard lacks
// (F11 and F12 among them: the window uses those).
std::optional<std::uint8_t> make_code_for(SDL_Scancode scancode);

class KeyboardMapping {
public:
    // Turns SDL's text input on for `character`, off for `place`.
    explicit KeyboardMapping(KeyMapping mapping);

    // A key going down or up, or the text of one that went down. Host key
    // repeats are dropped (the PC's keyboard repeats a held key itself), and
    // so is the release of a key the PC does not hold.
    void handle(const SDL_Event& event, machine::Machine& machine);
    // A key still waiting for its text goes without one.
    void finish(machine::Machine& machine);
    void release_all(machine::Machine& machine);

    // The codes a host key sent the PC's keyboard, numbered on from
    // `last_before`; SDL_SCANCODE_UNKNOWN for the releases of release_all.
    struct KeySent {
        SDL_Scancode scancode;
        bool down;
        std::vector<std::uint8_t> codes;
        machine::KeyNumber last_before;
    };
    // What reached the PC's keyboard since the last call.
    std::vector<KeySent> take_keys_sent();

private:
    void deliver(machine::Machine& machine, const SDL_KeyboardEvent& key, std::optional<char> character);

    HostKeyboard keyboard_;
    KeyMapping mapping_;
    std::optional<SDL_KeyboardEvent> waiting_for_text_;
    std::vector<KeySent> sent_;
};

}  // namespace frontend
