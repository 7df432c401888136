#pragma once
// What the virtual PC's own programs share: the DOS and BIOS services called
// as a program calls them, registers in, INT n, registers out.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "machine/machine.h"

namespace machine::programs {

// INT n with AH = function and the other registers as the caller left them;
// the registers as the service leaves them.
Registers& call(Machine& m, std::uint8_t n, std::uint8_t function);

// INT 21h function 02h, character by character.
void print(Machine& m, std::string_view text);
void print_line(Machine& m, std::string_view text);
// INT 21h function 0Ah with the buffer at `buffer`, whose first byte it sets to
// `size` (the line's characters and its CR): the line typed, without the CR,
// and the cursor at the start of the next line.
std::string read_line(Machine& m, FarAddr buffer, std::uint8_t size);
// INT 10h function 03h: the cursor's column on page 0.
std::uint8_t cursor_column(Machine& m);
// INT 10h functions 00h and 0Fh.
void set_video_mode(Machine& m, std::uint8_t mode);
std::uint8_t video_mode(Machine& m);
// INT 10h function 0Bh: BH = 0 the background (border) colour, 1 the palette.
void select_colour(Machine& m, std::uint8_t which, std::uint8_t value);
// INT 16h function 00h: waits for a key; the character in the low byte, the scan code in the high.
std::uint16_t wait_for_key(Machine& m);
// INT 16h functions 01h and 00h: the next key if one is waiting, taken from the buffer.
std::optional<std::uint16_t> key_if_any(Machine& m);
// INT 21h function 4Ch.
[[noreturn]] void terminate(Machine& m, std::uint8_t exit_code);

inline constexpr std::uint8_t KEY_ESC = 0x1B;
inline constexpr std::uint8_t KEY_ENTER = 0x0D;
inline constexpr std::uint8_t MODE_TEXT_80 = 0x03;
inline constexpr std::uint8_t MODE_320X200_FOUR_COLOURS = 0x04;
inline constexpr std::uint8_t MODE_640X200_TWO_COLOURS = 0x06;
inline constexpr std::uint16_t FRAME_BUFFER_SEGMENT = 0xB800;

}  // namespace machine::programs
