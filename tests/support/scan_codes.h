#pragma once
// The set-1 make codes of the keys the tests press, all from the keyboard the
// scripts and the window name (frontend/key_names.h): its named keys as they
// stand there, each key of the main block found by the character it types,
// and the function keys, which follow F1 in a row.

#include <cstdint>

#include "frontend/key_names.h"

namespace testing_support::scan {

using namespace frontend::scan;

// The key of the main block that types `c`, with Shift or without.
inline std::uint8_t typing(char c) { return frontend::key_for_character(c).value().scan_code; }

inline constexpr std::uint8_t F2 = F1 + 1, F3 = F1 + 2, F4 = F1 + 3, F5 = F1 + 4, F6 = F1 + 5, F7 = F1 + 6,
                              F8 = F1 + 7, F9 = F1 + 8, F10 = F1 + 9;

inline const std::uint8_t A = typing('a'), B = typing('b'), C = typing('c'), D = typing('d'), E = typing('e'),
                          F = typing('f'), G = typing('g'), H = typing('h'), I = typing('i'), J = typing('j'),
                          K = typing('k'), L = typing('l'), M = typing('m'), N = typing('n'), O = typing('o'),
                          P = typing('p'), Q = typing('q'), R = typing('r'), S = typing('s'), T = typing('t'),
                          U = typing('u'), V = typing('v'), W = typing('w'), X = typing('x'), Y = typing('y'),
                          Z = typing('z');
inline const std::uint8_t ZERO = typing('0'), ONE = typing('1'), TWO = typing('2'), THREE = typing('3'),
                          FOUR = typing('4'), FIVE = typing('5'), SIX = typing('6'), SEVEN = typing('7'),
                          EIGHT = typing('8'), NINE = typing('9');
inline const std::uint8_t MINUS = typing('-'), EQUALS = typing('='), LEFT_BRACKET = typing('['),
                          RIGHT_BRACKET = typing(']'), SEMICOLON = typing(';'), QUOTE = typing('\''),
                          BACKQUOTE = typing('`'), BACKSLASH = typing('\\'), COMMA = typing(','), DOT = typing('.'),
                          SLASH = typing('/');

}  // namespace testing_support::scan
