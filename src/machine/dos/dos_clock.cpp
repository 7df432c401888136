/*
 * Calendar arithmetic done by splitting a DateTime into a day count and hundredths since midnight,
 * so month lengths and leap years are left to std::chrono. Moving a time on adds to the
 * hundredths, carries whole days into the date and splits both back into fields. The functions
 * share no state, and only the host clock reading depends on anything but its arguments.
 */
#include "machine/dos/dos_clock.h"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace machine::dos_clock {

namespace {

constexpr std::int64_t HUNDREDTHS_PER_DAY = 24LL * 60 * 60 * 100;

std::chrono::year_month_day date_of(const DateTime& at) {
    return std::chrono::year_month_day{std::chrono::year{at.year}, std::chrono::month{static_cast<unsigned>(at.month)},
                                       std::chrono::day{static_cast<unsigned>(at.day)}};
}

std::chrono::sys_days day_of(const DateTime& at) { return date_of(at); }

std::int64_t hundredths_into_day(const DateTime& at) {
    return ((std::int64_t{at.hour} * 60 + at.minute) * 60 + at.second) * 100 + at.hundredths;
}

}  // namespace

bool is_valid(const DateTime& at) {
    bool in_range = at.year >= 1980 && at.year <= 2099 && at.month >= 1 && at.month <= 12 && at.day >= 1 &&
                    at.day <= 31 && at.hour >= 0 && at.hour < 24 && at.minute >= 0 && at.minute < 60 &&
                    at.second >= 0 && at.second < 60 && at.hundredths >= 0 && at.hundredths < 100;
    // The ranges alone would let 30 February through; ok() checks the day against its month and
    // year.
    return in_range && date_of(at).ok();
}

DateTime advanced(const DateTime& at, std::int64_t hundredths) {
    std::int64_t total = hundredths_into_day(at) + hundredths;
    std::int64_t days = total / HUNDREDTHS_PER_DAY;
    std::int64_t rest = total % HUNDREDTHS_PER_DAY;
    // Division truncates toward zero, so going back needs a borrow: midnight on 1 March 2000 less
    // 1 gives days 0 and rest -1, which become -1 and 8639999, or 29 February 23:59:59.99.
    if (rest < 0) {
        rest += HUNDREDTHS_PER_DAY;
        --days;
    }
    std::chrono::year_month_day date{day_of(at) + std::chrono::days{days}};
    DateTime out;
    out.year = static_cast<int>(date.year());
    out.month = static_cast<int>(static_cast<unsigned>(date.month()));
    out.day = static_cast<int>(static_cast<unsigned>(date.day()));
    out.hundredths = static_cast<int>(rest % 100);
    out.second = static_cast<int>(rest / 100 % 60);
    // A minute is 6000 hundredths and an hour 360000; rest is below one day, so the hour needs no
    // modulo.
    out.minute = static_cast<int>(rest / 6000 % 60);
    out.hour = static_cast<int>(rest / 360000);
    return out;
}

int weekday(const DateTime& at) { return static_cast<int>(std::chrono::weekday{day_of(at)}.c_encoding()); }

DateTime host_now() {
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    DateTime out;
    out.year = local.tm_year + 1900;
    out.month = local.tm_mon + 1;
    out.day = local.tm_mday;
    out.hour = local.tm_hour;
    out.minute = local.tm_min;
    out.second = std::min(local.tm_sec, 59);  // a leap second counts as the one before
    // Taken from the same reading as the seconds, so the fraction belongs to that instant; 987 ms
    // gives 98.
    auto into_second = now.time_since_epoch() % std::chrono::seconds{1};
    out.hundredths = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(into_second).count() / 10);
    // An earlier host clock gives the first moment DOS can hold.
    if (out.year < 1980) out = DateTime{1980, 1, 1, 0, 0, 0, 0};
    return out;
}

}  // namespace machine::dos_clock
