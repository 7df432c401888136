#pragma once
// The BIOS's keyboard: its INT 9 handler turns the scan codes of port 0x60 into
// the shift flags at 0040:0017/0018 and into keystrokes (character code and
// scan code) in the 16-word buffer of the data area; INT 16h reads them.

#include <cstdint>
#include <optional>

#include "machine/machine.h"

namespace machine {

class BiosKeyboard {
public:
    explicit BiosKeyboard(Machine& machine) : machine_(machine) {}

    // Registers the two routines, points vectors 9 and 0x16 at them, empties the buffer.
    void install();

    // The keystroke at the head of the buffer (scan code high, character low), if any.
    std::optional<std::uint16_t> peek() const;
    bool key_waiting() const { return peek().has_value(); }

private:
    void on_keyboard_interrupt();  // INT 9
    void on_keyboard_service();    // INT 16h

    Machine& machine_;
};

}  // namespace machine
