#pragma once
// DOS services: INT 21h by function number, INT 27h, and the exit at offset 0
// of the program segment prefix. Texts and records are passed by their far
// addresses, as DOS reads and writes them in memory.

#include <cstdint>

#include "platform/pc.h"

namespace platform::dos {

void display_character(Pc& pc, std::uint8_t character);  // 0x02
void display_string(Pc& pc, FarPtr text);                // 0x09, up to '$'

void set_transfer_address(Pc& pc, FarPtr area);  // 0x1A
FarPtr transfer_address(Pc& pc);                 // 0x2F

struct Date {
    std::uint16_t year = 0;
    std::uint8_t month = 0;  // 1..12
    std::uint8_t day = 0;    // 1..31
};
struct TimeOfDay {
    std::uint8_t hour = 0;  // 0..23
    std::uint8_t minute = 0;
    std::uint8_t second = 0;
    std::uint8_t hundredths = 0;
};
Date get_date(Pc& pc);       // 0x2A
TimeOfDay get_time(Pc& pc);  // 0x2C

// INT 27h with the PSP as the code segment: back to DOS keeping `bytes` from the PSP.
[[noreturn]] void stay_resident(Pc& pc, std::uint16_t psp, std::uint16_t bytes);
// Ordinary termination: the exit at offset 0 of the program segment prefix.
[[noreturn]] void terminate(Pc& pc, std::uint16_t psp);

}  // namespace platform::dos
