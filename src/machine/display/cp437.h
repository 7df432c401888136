#pragma once
// Code page 437, the PC's character set, as Unicode: the characters the
// adapter's 8x8 glyphs show, the control codes 0x01-0x1F and 0x7F included,
// since the adapter draws a picture for every byte.

#include <cstdint>

namespace machine {

// The Unicode code point of a code page 437 byte (0x00 and 0x20 both a space,
// 0xFF the no-break space).
char32_t cp437_code_point(std::uint8_t c);

}  // namespace machine
