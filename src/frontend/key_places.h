#pragma once
// The places of a host keyboard's keys and the PC keys that stand there:
// make codes of scan-code set 1 on a US keyboard, whatever the host's layout.
// A place is named twice, as the USB keyboard usage (which SDL's scan codes
// are) and as a browser's KeyboardEvent.code, so the window and the web page
// read one table. The PC keyboard had one Ctrl and one Alt and no grey cursor
// block, so the right-hand Ctrl and Alt give the left ones' codes and the grey
// cursor and editing keys the keypad's.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "machine/machine.h"

namespace frontend {

struct KeyPlace {
    std::uint16_t usb_usage;
    std::string_view code;  // the browser's name of the place
    std::uint8_t make_code;
};

// Every place that has a PC key; none for keys the PC keyboard lacks (F11 and
// F12 among them: the window and the browser keep those).
std::span<const KeyPlace> key_places();

std::optional<KeyPlace> place_for_usage(std::uint16_t usb_usage);
std::optional<KeyPlace> place_for_code(std::string_view code);
std::optional<std::uint8_t> make_code_for_usage(std::uint16_t usb_usage);
std::optional<std::uint8_t> make_code_for_code(std::string_view code);

// A host key going down sends its make code, coming up its break code; the
// release of a key the PC does not hold is dropped. Returns whether the PC's
// keyboard got it. Host repeats are the caller's to drop: the PC's keyboard
// repeats a held key itself.
bool deliver_key(machine::Machine& machine, std::uint8_t make_code, bool down);

// Releases every key the PC's keyboard holds (the host lost the keyboard, so
// it will not report those keys coming up); returns the break codes sent.
std::vector<std::uint8_t> release_held_keys(machine::Machine& machine);

}  // namespace frontend
