#pragma once
// The program's keyboard interrupt handlers. While the editor is in control
// its handler guards Ctrl+Alt+Del, tracks Shift for the Repeat feature, turns
// the typematic repeats of the direction keys and Space into held-key
// counters, swallows Num Lock and Scroll Lock on the edit screen and performs
// the Esc abort. While a resident copy waits, its handler counts the hot keys
// (Ctrl, Alt and keypad Plus) and takes the machine over when all three are
// down. Both pass every key they do not swallow to the handler installed before.

#include <array>
#include <cstdint>

#include "control/context.h"
#include "input/keyboard_scan_codes.h"
#include "platform/pc.h"

namespace chroma {

inline constexpr std::uint8_t KEYBOARD_VECTOR = 0x09;
inline constexpr std::uint8_t TIMER_TICK_VECTOR = 0x1C;

inline constexpr std::uint8_t HOT_KEY_COUNT = 3;
inline constexpr std::array<std::uint8_t, HOT_KEY_COUNT> HOT_KEY_SCANS{SCAN_CTRL, SCAN_ALT, SCAN_KEYPAD_PLUS};

// INT 9 while the editor is in control.
void editor_keyboard_isr(platform::Pc& pc);
// INT 9 of a resident copy while other programs run.
void resident_keyboard_isr(platform::Pc& pc);

// Ends the interrupt without passing the key on.
void acknowledge_key(Context& ctx);

// The resident handler's flags of the hot keys held down.
std::uint8_t hot_key_down(Context& ctx, int index);
void clear_hot_keys_down(Context& ctx);

// The interrupted program's disk transfer address, kept at activation.
platform::FarPtr saved_host_transfer_address(Context& ctx);

}  // namespace chroma
