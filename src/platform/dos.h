#pragma once
// DOS services: INT 21h by function number, INT 27h, and the exit at offset 0
// of the program segment prefix. Texts and records are passed by their far
// addresses, as DOS reads and writes them in memory.

#include <cstdint>

#include "platform/pc.h"

namespace platform::dos {

void display_character(Pc& pc, std::uint8_t character);  // 0x02
void display_string(Pc& pc, FarPtr text);                // 0x09, up to '$'
// 0x0A: the buffer's first byte is the most characters it takes, the carriage
// return included; DOS puts the count typed (without it) in the second byte
// and the line after it, with its own line editing and echo.
void buffered_input(Pc& pc, FarPtr buffer);

// 0x11, 0x12: the first and the next directory entry matching the control
// block; each found entry lands in the transfer area as an unopened control
// block. AL 0 found, 0xFF no more.
std::uint8_t search_first(Pc& pc, FarPtr control_block);
std::uint8_t search_next(Pc& pc, FarPtr control_block);

// 0x29: parses a file name from DS:SI into the control block at ES:DI under
// the options in AL. AL 0 valid, 1 wildcards in it, 0xFF no such drive; DS:SI
// comes back just after what DOS took for the name.
inline constexpr std::uint8_t PARSE_KEEP_DRIVE = 0x02;  // a name without a drive letter keeps the block's drive
inline constexpr std::uint8_t PARSE_VALID = 0x00;
inline constexpr std::uint8_t PARSE_WILDCARDS = 0x01;
inline constexpr std::uint8_t PARSE_NO_SUCH_DRIVE = 0xFF;
struct ParsedName {
    std::uint8_t result = PARSE_VALID;
    FarPtr end;  // the first character after the name
};
ParsedName parse_file_name(Pc& pc, FarPtr text, FarPtr control_block, std::uint8_t options);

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

// File control block services. Each takes the block's far address in DS:DX and
// returns AL; records travel through the transfer area set with 0x1A.
std::uint8_t open_file(Pc& pc, FarPtr block);         // 0x0F: 0 opened (record size 128, block 0)
std::uint8_t close_file(Pc& pc, FarPtr block);        // 0x10: 0 closed
std::uint8_t delete_file(Pc& pc, FarPtr block);       // 0x13: 0 deleted, 0xFF none found
std::uint8_t read_sequential(Pc& pc, FarPtr block);   // 0x14: 0 read, 1 end of file, 3 partial record
std::uint8_t write_sequential(Pc& pc, FarPtr block);  // 0x15: 0 written, 1 disk full, 2 transfer area too small
std::uint8_t create_file(Pc& pc, FarPtr block);       // 0x16: 0 created empty (emptied if it existed)
// The special block: drive, the old name at 0x01, the new name at 0x11.
std::uint8_t rename_file(Pc& pc, FarPtr block);       // 0x17: 0 renamed, 0xFF not found or name taken

// INT 27h with the PSP as the code segment: back to DOS keeping `bytes` from the PSP.
[[noreturn]] void stay_resident(Pc& pc, std::uint16_t psp, std::uint16_t bytes);
// Ordinary termination: the exit at offset 0 of the program segment prefix.
[[noreturn]] void terminate(Pc& pc, std::uint16_t psp);

}  // namespace platform::dos
