#pragma once
// The user timer tick (INT 1Ch) while the editor is in control: the menu's
// clock. While a menu or dialog waits for a key, the title bar shows the date
// from column 0 and the time of day from column 69, kept current once a second.

#include <cstdint>

#include "platform/pc.h"

namespace chroma {

struct DateAndTime {
    std::uint16_t year = 0;
    std::uint8_t month = 0;  // 1..12
    std::uint8_t day = 0;
    std::uint8_t hour = 0;  // 0..23
    std::uint8_t minute = 0;
    std::uint8_t second = 0;
    std::uint8_t hundredths = 0;
};

// DOS's date and time of day.
DateAndTime get_date_time(platform::Pc& pc);

// Passes the tick on to the handler that was installed before, then, while
// the text menu or a dialog waits in choose_key, draws on the title bar what
// has changed since the last tick: the date when the month or day differs
// from clock_date, the time when the second differs from clock_second.
// Registers and the BIOS cursor position are as they were when it returns.
void clock_tick(platform::Pc& pc);

}  // namespace chroma
