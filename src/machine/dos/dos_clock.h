#pragma once
// DOS's calendar clock: a date and time of day that DOS can hold (the years
// 1980 to 2099), moved on by elapsed time.

#include <cstdint>

#include "machine/dos/dos.h"

namespace machine::dos_clock {

bool is_valid(const DateTime& at);
// `at` moved on by `hundredths` of a second, across days, months and years.
DateTime advanced(const DateTime& at, std::int64_t hundredths);
// 0 = Sunday.
int weekday(const DateTime& at);
// The host's local time now.
DateTime host_now();

}  // namespace machine::dos_clock
