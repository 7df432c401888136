#pragma once
// DOS services: INT 21h by function number, INT 27h, and the exit at offset 0
// of the program segment prefix. Texts and records are passed by their far
// addresses, as DOS reads and writes them in memory.

#include <cstdint>

#include "platform/pc.h"

namespace platform::dos {

void display_character(Pc& pc, std::uint8_t character);  // 0x02
void display_string(Pc& pc, FarPtr text);                // 0x09, up to '$'
void buffered_input(Pc& pc, FarPtr buffer);              // 0x0A

// File control block services; each returns DOS's result in AL.
std::uint8_t open_file(Pc& pc, FarPtr fcb);         // 0x0F
std::uint8_t close_file(Pc& pc, FarPtr fcb);        // 0x10
std::uint8_t search_first(Pc& pc, FarPtr fcb);      // 0x11
std::uint8_t search_next(Pc& pc, FarPtr fcb);       // 0x12
std::uint8_t read_sequential(Pc& pc, FarPtr fcb);   // 0x14
std::uint8_t write_sequential(Pc& pc, FarPtr fcb);  // 0x15
std::uint8_t create_file(Pc& pc, FarPtr fcb);       // 0x16

struct ParseResult {
    std::uint8_t result;  // 0 valid, 1 wildcards present, 0xFF no such drive
    FarPtr next;          // the first character after the parsed name
};
ParseResult parse_file_name(Pc& pc, FarPtr text, FarPtr fcb, std::uint8_t options);  // 0x29

void set_transfer_address(Pc& pc, FarPtr area);  // 0x1A
FarPtr transfer_address(Pc& pc);                 // 0x2F

struct Date {
    std::uint16_t year;
    std::uint8_t month, day;
};
struct Time {
    std::uint8_t hour, minute, second, hundredths;
};
Date get_date(Pc& pc);  // 0x2A
Time get_time(Pc& pc);  // 0x2C

// INT 27h with the PSP as the code segment: back to DOS keeping `bytes` from the PSP.
[[noreturn]] void stay_resident(Pc& pc, std::uint16_t psp, std::uint16_t bytes);
// Ordinary termination: the exit at offset 0 of the program segment prefix.
[[noreturn]] void terminate(Pc& pc, std::uint16_t psp);

}  // namespace platform::dos
