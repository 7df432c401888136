#pragma once
// DOS services: INT 21h by function number, INT 27h, and the exit at offset 0
// of the program segment prefix. Texts and records are passed by their far
// addresses, as DOS reads and writes them in memory.

#include <cstdint>
#include <optional>

#include "platform/pc.h"

namespace platform::dos {

// The program segment prefix DOS builds in front of every program it runs.
namespace psp_field {
inline constexpr std::uint16_t MEMORY_TOP = 0x02;  // the paragraph at which the memory DOS gave ends
inline constexpr std::uint16_t FIRST_FCB = 0x5C;   // the tail's first name, as DOS parsed it into a control block
inline constexpr std::uint16_t SECOND_FCB = 0x6C;  // and its second
inline constexpr std::uint16_t COMMAND_TAIL_LENGTH = 0x80;
inline constexpr std::uint16_t COMMAND_TAIL = 0x81;  // the characters, then a carriage return
}  // namespace psp_field

// The fields of a file control block, 37 bytes in the program's memory. A
// directory search leaves each entry it finds in the transfer area as an
// unopened block: its drive, then its name and extension at NAME.
namespace fcb_field {
inline constexpr std::uint16_t DRIVE = 0x00;  // 0 = default, 1 = A, ...
inline constexpr std::uint16_t NAME = 0x01;   // 8 characters, blank-padded
inline constexpr std::uint16_t EXTENSION = 0x09;
inline constexpr std::uint16_t RECORD_SIZE = 0x0E;  // word; open sets RECORD_BYTES
inline constexpr std::uint16_t FILE_SIZE = 0x10;    // 32 bits, little-endian; DOS sets it on open
inline constexpr std::uint16_t CURRENT_RECORD = 0x20;
inline constexpr std::uint16_t BYTES = 37;
// The rename block: the new name and its extension after the old ones.
inline constexpr std::uint16_t NEW_NAME = 0x11;
inline constexpr std::uint16_t NEW_EXTENSION = 0x19;
inline constexpr std::uint16_t NAME_LENGTH = 8;
inline constexpr std::uint16_t EXTENSION_LENGTH = 3;
}  // namespace fcb_field
inline constexpr std::uint16_t RECORD_BYTES = 128;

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

std::uint8_t select_drive(Pc& pc, std::uint8_t drive);  // 0x0E: DL the drive, 0 = A; AL the number of drives
std::uint8_t current_drive(Pc& pc);                     // 0x19: AL, 0 = A

// File control block services. Each takes the block's far address in DS:DX and
// returns AL; records travel through the transfer area set with 0x1A.
inline constexpr std::uint8_t FCB_OK = 0x00;           // opened, closed, found, deleted, read, written, renamed
inline constexpr std::uint8_t FCB_END_OF_FILE = 0x01;  // a sequential read found no more records
std::uint8_t open_file(Pc& pc, FarPtr block);         // 0x0F: 0 opened (record size 128, block 0)
std::uint8_t close_file(Pc& pc, FarPtr block);        // 0x10: 0 closed
std::uint8_t delete_file(Pc& pc, FarPtr block);       // 0x13: 0 deleted, 0xFF none found
std::uint8_t read_sequential(Pc& pc, FarPtr block);   // 0x14: 0 read, 1 end of file, 3 partial record
std::uint8_t write_sequential(Pc& pc, FarPtr block);  // 0x15: 0 written, 1 disk full, 2 transfer area too small
std::uint8_t create_file(Pc& pc, FarPtr block);       // 0x16: 0 created empty (emptied if it existed)
// The special block: drive, the old name at 0x01, the new name at 0x11.
std::uint8_t rename_file(Pc& pc, FarPtr block);       // 0x17: 0 renamed, 0xFF not found or name taken

// 0x4B with AL = 00: loads and runs the program named by the ASCIIZ text at
// DS:DX, with the parameter block at ES:BX, and comes back when it has ended.
// Carry clear: nullopt; carry set: the error in AX.
namespace exec_block {
inline constexpr std::uint16_t ENVIRONMENT = 0x00;   // word: the segment of its environment; 0 a copy of ours
inline constexpr std::uint16_t COMMAND_TAIL = 0x02;  // far address: length, characters, CR
inline constexpr std::uint16_t FIRST_FCB = 0x06;     // far address: a control block for its PSP at 0x5C
inline constexpr std::uint16_t SECOND_FCB = 0x0A;    // far address: one for its PSP at 0x6C
inline constexpr std::uint16_t BYTES = 0x0E;
}  // namespace exec_block
inline constexpr std::uint16_t EXEC_FILE_NOT_FOUND = 2;
inline constexpr std::uint16_t EXEC_NOT_ENOUGH_MEMORY = 8;
std::optional<std::uint16_t> load_and_execute(Pc& pc, FarPtr program_name, FarPtr parameter_block);

// INT 27h with the PSP as the code segment: back to DOS keeping `bytes` from the PSP.
[[noreturn]] void stay_resident(Pc& pc, std::uint16_t psp, std::uint16_t bytes);
// Ordinary termination: the exit at offset 0 of the program segment prefix.
[[noreturn]] void terminate(Pc& pc, std::uint16_t psp);
// 0x4C: ordinary termination with AL the return code for the program that ran this one.
[[noreturn]] void terminate_with_return_code(Pc& pc, std::uint8_t code);

}  // namespace platform::dos
