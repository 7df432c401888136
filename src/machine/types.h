#pragma once
// Basic quantities of the virtual PC: time in cycles of the timer chip's input
// clock, and real-mode far addresses.

#include <cstdint>
#include <compare>

namespace machine {

// Time is counted in cycles of the 8253 timer's 1.193182 MHz input clock, so
// that the 18.2 Hz tick (65,536 cycles) falls on exact values.
using Ticks = std::int64_t;
inline constexpr Ticks TIMER_HZ = 1'193'182;
inline constexpr Ticks TICKS_PER_TIMER_INTERRUPT = 65'536;
inline constexpr Ticks TICKS_NEVER = INT64_MAX;

constexpr Ticks ticks_from_microseconds(std::int64_t us) { return us * TIMER_HZ / 1'000'000; }
constexpr Ticks ticks_from_milliseconds(std::int64_t ms) { return ms * TIMER_HZ / 1'000; }
constexpr std::int64_t microseconds_from_ticks(Ticks t) { return t * 1'000'000 / TIMER_HZ; }

// A segment:offset address of the 8086's real mode.
struct FarAddr {
    std::uint16_t segment = 0;
    std::uint16_t offset = 0;

    constexpr std::uint32_t linear() const {
        return ((std::uint32_t{segment} << 4) + offset) & 0xFFFFF;
    }
    constexpr std::uint32_t as_dword() const { return (std::uint32_t{segment} << 16) | offset; }
    static constexpr FarAddr from_dword(std::uint32_t d) {
        return {static_cast<std::uint16_t>(d >> 16), static_cast<std::uint16_t>(d)};
    }
    constexpr bool operator==(const FarAddr&) const = default;
};

// The number the keyboard gives each code the host sends it (a key going down
// or up), counting from 1, so that a host can follow the code on its way into
// the foreground; 0 for the keyboard's own typematic repeats.
using KeyNumber = std::uint32_t;
inline constexpr KeyNumber NO_KEY_NUMBER = 0;

inline constexpr std::uint32_t paragraph_bytes(std::uint16_t paragraphs) {
    return std::uint32_t{paragraphs} * 16;
}

}  // namespace machine
