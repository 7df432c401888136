#include "input/device_config.h"

namespace chroma {

namespace {

void put16(std::array<std::uint8_t, DEVICE_CONFIG_BYTES>& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

}  // namespace

std::array<std::uint8_t, DEVICE_CONFIG_BYTES> device_config_bytes(const DeviceConfig& c) {
    std::array<std::uint8_t, DEVICE_CONFIG_BYTES> b{};
    b[0] = c.device_type;
    put16(b, 1, c.x_low_threshold);
    put16(b, 3, c.x_high_threshold);
    put16(b, 5, c.y_low_threshold);
    put16(b, 7, c.y_high_threshold);
    b[9] = c.button_mask;
    b[10] = c.x_axis_mask;
    b[11] = c.y_axis_mask;
    put16(b, 12, c.x_range);
    put16(b, 14, c.y_range);
    put16(b, 16, c.x_offset);
    put16(b, 18, c.y_offset);
    return b;
}


}  // namespace chroma
