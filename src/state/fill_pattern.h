#pragma once
// A fill pattern: 8 rows of 8 colour codes. Patterns are anchored to the
// picture, not to the figure: point (x, y) always takes row y mod 8, column
// x mod 8, so neighbouring figures drawn with one pattern join without a seam.

#include <array>
#include <cstdint>

namespace chroma {

inline constexpr std::uint8_t PATTERN_SIDE = 8;
inline constexpr std::uint8_t FILL_PATTERN_COUNT = 4;

using FillPattern = std::array<std::array<std::uint8_t, PATTERN_SIDE>, PATTERN_SIDE>;

// The entry as stored; a pattern read from a damaged file may hold more than two bits.
constexpr std::uint8_t pattern_entry(const FillPattern& pattern, std::uint16_t x, std::uint16_t y) {
    return pattern[y % PATTERN_SIDE][x % PATTERN_SIDE];
}

namespace fill_pattern_detail {

template <class Rule>
constexpr FillPattern pattern_from(Rule rule) {
    FillPattern pattern{};
    for (int r = 0; r < PATTERN_SIDE; ++r)
        for (int c = 0; c < PATTERN_SIDE; ++c) pattern[r][c] = rule(r, c);
    return pattern;
}

constexpr int smallest(int a, int b) { return a < b ? a : b; }

}  // namespace fill_pattern_detail

// The four patterns a freshly loaded program has (keys F7..F10).
inline constexpr std::array<FillPattern, FILL_PATTERN_COUNT> FILL_PATTERNS_AT_LOAD = [] {
    using namespace fill_pattern_detail;
    return std::array<FillPattern, FILL_PATTERN_COUNT>{
        // Checkerboard of colours 3 and 0.
        pattern_from([](int r, int c) -> std::uint8_t { return (r + c) % 2 == 0 ? 3 : 0; }),
        // Checkerboard of colours 1 and 2.
        pattern_from([](int r, int c) -> std::uint8_t { return (r + c) % 2 == 0 ? 1 : 2; }),
        // Concentric square rings, the outermost ring colour 1.
        pattern_from([](int r, int c) -> std::uint8_t {
            int ring = smallest(smallest(r, c), smallest(7 - r, 7 - c));
            return ring % 2 == 0 ? 1 : 2;
        }),
        // Diagonal lines of colour 3 rising to the right over colour 1.
        pattern_from([](int r, int c) -> std::uint8_t { return (r + c) % 3 == 0 ? 3 : 1; }),
    };
}();

}  // namespace chroma
