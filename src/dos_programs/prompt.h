#pragma once
// The command prompt's parts: where it keeps what it hands DOS, in its own
// segment, and its commands on the files of a drive (prompt_files.cpp).

#include <cstdint>
#include <string_view>

#include "platform/pc.h"

namespace dos_programs {

// Offsets in the prompt's PSP segment.
namespace prompt_place {
inline constexpr std::uint16_t LINE = 0x100;        // buffered input: size, count, the characters
inline constexpr std::uint16_t FCB = 0x190;         // the block a file command hands DOS
inline constexpr std::uint16_t DTA = 0x1C0;         // the entry a search finds
inline constexpr std::uint16_t NAME_TEXT = 0x200;   // one typed name and a CR, for the parse
inline constexpr std::uint16_t EXEC_BLOCK = 0x300;  // environment, tail, two file control blocks
inline constexpr std::uint16_t EXEC_NAME = 0x310;   // ASCIIZ
inline constexpr std::uint16_t EXEC_TAIL = 0x320;   // length, characters, CR
}  // namespace prompt_place

inline constexpr std::uint8_t PROMPT_LINE_SIZE = 128;  // 127 characters and the closing CR

// DIR: every file of the current drive, name and extension in columns, then their count.
void list_files(platform::Pc& pc, std::uint16_t segment);
// DEL NAME: the files NAME matches ('?' any character, '*' the rest of its
// field), after "Are you sure (Y/N)?" when it matches every name.
void delete_files(platform::Pc& pc, std::uint16_t segment, std::string_view arguments);
// REN OLD NEW: the files OLD matches take the name NEW, '?' in NEW keeping
// the old name's character.
void rename_files(platform::Pc& pc, std::uint16_t segment, std::string_view arguments);

}  // namespace dos_programs
