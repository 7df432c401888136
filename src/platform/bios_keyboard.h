#pragma once
// The BIOS keyboard service, INT 16h.

#include <cstdint>
#include <optional>

#include "platform/pc.h"

namespace platform::bios_keyboard {

// The characters of the keys that yield one.
inline constexpr std::uint8_t KEY_ENTER = 0x0D;
inline constexpr std::uint8_t KEY_ESC = 0x1B;

struct Keystroke {
    std::uint8_t character = 0;  // 0 for an extended key
    std::uint8_t scan_code = 0;
};

Keystroke read_key(Pc& pc);                   // AH=00: waits
std::optional<Keystroke> key_status(Pc& pc);  // AH=01: the key stays queued

}  // namespace platform::bios_keyboard
