#pragma once
// DOS services: INT 21h by function number, INT 27h, and the exit at offset 0
// of the program segment prefix. Texts and records are passed by their far
// addresses, as DOS reads and writes them in memory.

#include <cstdint>

#include "platform/pc.h"

namespace platform::dos {

void display_string(Pc& pc, FarPtr text);  // 0x09, up to '$'

void set_transfer_address(Pc& pc, FarPtr area);  // 0x1A
FarPtr transfer_address(Pc& pc);                 // 0x2F

// INT 27h with the PSP as the code segment: back to DOS keeping `bytes` from the PSP.
[[noreturn]] void stay_resident(Pc& pc, std::uint16_t psp, std::uint16_t bytes);
// Ordinary termination: the exit at offset 0 of the program segment prefix.
[[noreturn]] void terminate(Pc& pc, std::uint16_t psp);

}  // namespace platform::dos
