/*
 * Makes the port accesses of a keyboard interrupt handler: fetching the scan code, accepting the
 * key and ending the interrupt.
 */
#include "platform/keyboard_controller.h"

#include "machine/machine.h"

namespace platform::keyboard_controller {

std::uint8_t read_scan_code(Pc& pc) { return pc.machine().in(machine::port::KEYBOARD_DATA); }

void accept_key(Pc& pc) {
    std::uint8_t port_b = pc.machine().in(machine::port::KEYBOARD_PORT_B);
    pc.machine().out(machine::port::KEYBOARD_PORT_B, static_cast<std::uint8_t>(port_b | 0x80));
    // Writing back the value as read leaves the port's other bits unchanged.
    pc.machine().out(machine::port::KEYBOARD_PORT_B, port_b);
}

void end_of_interrupt(Pc& pc) { pc.machine().out(machine::port::PIC_COMMAND, 0x20); }

}  // namespace platform::keyboard_controller
