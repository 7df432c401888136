/*
 * Converts the device block between a DeviceConfig and its stored bytes, one field at a time at
 * fixed offsets, so struct padding and the host's byte order play no part. The two conversions
 * mirror each other, and an offset changed in one must change in the other. The running program's
 * block is copied out of its memory first and then decoded by the same path.
 */
#include "input/device_config.h"

#include <algorithm>

#include "control/memory_layout.h"
#include "control/program_memory.h"
#include "platform/memory.h"

namespace chroma {

namespace {

void put16(std::array<std::uint8_t, DEVICE_CONFIG_BYTES>& b, std::size_t at, std::uint16_t v) {
    // Low byte first: 0x1234 is stored as 0x34, then 0x12.
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

std::uint16_t get16(const std::array<std::uint8_t, DEVICE_CONFIG_BYTES>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

}  // namespace

std::array<std::uint8_t, DEVICE_CONFIG_BYTES> device_config_bytes(const DeviceConfig& c) {
    std::array<std::uint8_t, DEVICE_CONFIG_BYTES> b{};
    b[0] = c.device_type;
    // The single type byte comes first, so these words lie at odd offsets and are stored bytewise.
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

DeviceConfig device_config_from_bytes(const std::array<std::uint8_t, DEVICE_CONFIG_BYTES>& b) {
    DeviceConfig c;
    c.device_type = b[0];
    c.x_low_threshold = get16(b, 1);
    c.x_high_threshold = get16(b, 3);
    c.y_low_threshold = get16(b, 5);
    c.y_high_threshold = get16(b, 7);
    c.button_mask = b[9];
    c.x_axis_mask = b[10];
    c.y_axis_mask = b[11];
    c.x_range = get16(b, 12);
    c.y_range = get16(b, 14);
    c.x_offset = get16(b, 16);
    c.y_offset = get16(b, 18);
    return c;
}

DeviceConfig device_config_of(Context& ctx) {
    std::array<std::uint8_t, DEVICE_CONFIG_BYTES> bytes{};
    auto in_memory = platform::memory::bytes(ctx.pc, code_area_address(ctx, layout::DEVICE_CONFIG_OFFSET), bytes.size());
    // Nothing is kept between calls, so each call decodes the bytes as they stand.
    std::copy(in_memory.begin(), in_memory.end(), bytes.begin());
    return device_config_from_bytes(bytes);
}


}  // namespace chroma
