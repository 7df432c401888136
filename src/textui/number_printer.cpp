#include "textui/number_printer.h"

#include <algorithm>

#include "platform/dos.h"
#include "platform/memory.h"
#include "textui/text_screen.h"

namespace chroma {

void print_number(Context& ctx, std::int16_t value, std::uint8_t width) {
    auto& buffer = ctx.state.number_buffer;
    std::fill_n(buffer.begin(), NUMBER_FIELD_MAXIMUM, '0');
    buffer[NUMBER_FIELD_MAXIMUM] = TEXT_END;

    const bool negative = value < 0;
    // Negated as an unsigned word, so that -32768 has the magnitude 32768.
    std::uint16_t magnitude = static_cast<std::uint16_t>(negative ? -static_cast<std::int32_t>(value) : value);

    std::size_t first = NUMBER_FIELD_MAXIMUM;
    do {
        buffer[--first] = static_cast<char>('0' + magnitude % 10);
        magnitude = static_cast<std::uint16_t>(magnitude / 10);
    } while (magnitude != 0);
    const std::size_t digits = NUMBER_FIELD_MAXIMUM - first;

    const std::size_t field = std::min(width, NUMBER_FIELD_MAXIMUM);
    if (field == 0 || digits >= field) {
        if (negative) buffer[--first] = '-';
    } else {
        // The places in front of the digits already hold "0"; the first of the field takes the sign.
        first = NUMBER_FIELD_MAXIMUM - field;
        buffer[first] = negative ? '-' : '0';
    }

    platform::FarPtr at = platform::memory::address_of_field(ctx.state_address, ctx.state, buffer);
    at.offset = static_cast<std::uint16_t>(at.offset + first);
    platform::dos::display_string(ctx.pc, at);
    hide_hardware_cursor(ctx);
}

}  // namespace chroma
