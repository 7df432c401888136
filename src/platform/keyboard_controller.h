#pragma once
// The keyboard interface and the interrupt controller, as a keyboard interrupt
// handler drives them.

#include <cstdint>

#include "platform/pc.h"

namespace platform::keyboard_controller {

std::uint8_t read_scan_code(Pc& pc);  // port 0x60; bit 7 set on a release
// Accepts the key: port 0x61 read, written back with bit 7 set, then as read.
void accept_key(Pc& pc);
void end_of_interrupt(Pc& pc);  // 0x20 to port 0x20

}  // namespace platform::keyboard_controller
