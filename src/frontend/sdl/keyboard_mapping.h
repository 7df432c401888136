#pragma once
// The host's keyboard as the PC's: SDL scan codes (the key's place on the
// keyboard, whatever the host's layout) turned into the make codes of scan-code
// set 1 on a US keyboard. The PC keyboard had one Ctrl and one Alt and no grey
// cursor block, so the right-hand Ctrl and Alt give the left ones' codes and
// the grey cursor and editing keys the keypad's.

#include <SDL.h>

#include <cstdint>
#include <optional>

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

// Releases every key the PC's keyboard holds (the window lost the keyboard, so
// the host will not report those keys coming up).
void release_held_keys(machine::Machine& machine);

}  // namespace frontend
