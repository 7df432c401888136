#pragma once
// The host's keyboard as the PC's: SDL scan codes (the key's place on the
// keyboard, whatever the host's layout) through the table of key places.

#include <SDL.h>

#include <cstdint>
#include <optional>

#include "frontend/key_places.h"
#include "machine/machine.h"

namespace frontend {

// The make code of the PC key at this place; none for keys the PC keyboard lacks
// (F11 and F12 among them: the window uses those).
std::optional<std::uint8_t> make_code_for(SDL_Scancode scancode);

// Hands a host key event to the PC's keyboard: a key going down sends its make
// code, a key coming up its break code. Host key repeats are dropped (the PC's
// keyboard repeats a held key itself), and so is the release of a key the PC
// does not hold. Returns whether the event reached the PC's keyboard.
bool deliver_key_event(const SDL_Event& event, machine::Machine& machine);

}  // namespace frontend
