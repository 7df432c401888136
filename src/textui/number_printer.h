#pragma once
// The decimal printer: a signed 16-bit number in a field of a given width,
// printed through DOS's string output at the text cursor. The digits are put
// together in the record's number_buffer, which DOS reads up to its '$'.

#include <cstdint>

#include "control/context.h"

namespace chroma {

// The buffer has six places for characters; wider fields are printed six wide.
inline constexpr std::uint8_t NUMBER_FIELD_MAXIMUM = 6;

// Width 0, or a width the digits already fill: the digits, with "-" in front
// of a negative number. A wider field: exactly `width` characters ending with
// the last digit, padded with "0", the first of them "-" for a negative
// number, so (-5, 3) prints "-05" and (-5, 2) "-5". The hardware cursor is
// hidden afterwards.
void print_number(Context& ctx, std::int16_t value, std::uint8_t width);

}  // namespace chroma
