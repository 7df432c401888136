/*
 * Asks the BIOS for keys by raising INT 16h with the function in AH and reading the answer from AL
 * and AH.
 */
#include "platform/bios_keyboard.h"

#include "machine/machine.h"

namespace platform::bios_keyboard {

namespace {
Keystroke keystroke_in(const Registers& r) { return {r.al(), r.ah()}; }
}  // namespace

Keystroke read_key(Pc& pc) {
    Registers& r = pc.machine().cpu();
    r.set_ah(0x00);
    pc.machine().interrupt(0x16);
    return keystroke_in(r);
}

std::optional<Keystroke> key_status(Pc& pc) {
    Registers& r = pc.machine().cpu();
    r.set_ah(0x01);
    pc.machine().interrupt(0x16);
    // The zero flag set means that no key waits, so AL and AH hold no keystroke.
    if (r.flag_set(machine::flag::ZERO)) return std::nullopt;
    return keystroke_in(r);
}

}  // namespace platform::bios_keyboard
