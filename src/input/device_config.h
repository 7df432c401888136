#pragma once
// The 20 bytes at the very start of the program's load image that choose the
// pointing device and calibrate it, little-endian. The program only reads them;
// the program file as supplied holds zeros (keyboard only).

#include <array>
#include <cstdint>

#include "control/context.h"

namespace chroma {

inline constexpr std::uint8_t DEVICE_KEYBOARD = 0;
inline constexpr std::uint8_t DEVICE_JOYSTICK = 1;
inline constexpr std::uint8_t DEVICE_PAD = 2;  // any value but 0 and 1

struct DeviceConfig {
    std::uint8_t device_type = DEVICE_KEYBOARD;
    std::uint16_t x_low_threshold = 0;
    std::uint16_t x_high_threshold = 0;
    std::uint16_t y_low_threshold = 0;
    std::uint16_t y_high_threshold = 0;
    std::uint8_t button_mask = 0;
    std::uint8_t x_axis_mask = 0;
    std::uint8_t y_axis_mask = 0;
    std::uint16_t x_range = 0;
    std::uint16_t y_range = 0;
    std::uint16_t x_offset = 0;
    std::uint16_t y_offset = 0;
};

inline constexpr std::size_t DEVICE_CONFIG_BYTES = 20;

// The block as it is stored in the program file, and back.
std::array<std::uint8_t, DEVICE_CONFIG_BYTES> device_config_bytes(const DeviceConfig& config);
DeviceConfig device_config_from_bytes(const std::array<std::uint8_t, DEVICE_CONFIG_BYTES>& bytes);

// The block as the running program finds it, at the start of its code area.
DeviceConfig device_config_of(Context& ctx);

}  // namespace chroma
