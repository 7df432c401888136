#pragma once
// What the virtual DOS's own programs share: text out and a line in through
// DOS, and a key if one is waiting through the BIOS.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/bios_keyboard.h"
#include "platform/pc.h"

namespace dos_programs {

using platform::FarPtr;
using platform::Pc;

// DOS's character output, character by character.
void print(Pc& pc, std::string_view text);
void print_line(Pc& pc, std::string_view text);
// DOS's buffered input with the buffer at `buffer`, whose first byte it sets to
// `size` (the line's characters and its CR): the line typed, without the CR,
// and the cursor at the start of the next line.
std::string read_line(Pc& pc, FarPtr buffer, std::uint8_t size);
// The next key if one is waiting, taken from the BIOS's buffer.
std::optional<platform::bios_keyboard::Keystroke> key_if_any(Pc& pc);

}  // namespace dos_programs
