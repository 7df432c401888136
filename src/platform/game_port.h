#pragma once
// The game adapter, port 0x201.

#include <cstdint>
#include <optional>

#include "platform/pc.h"

namespace platform::game_port {

void fire_one_shots(Pc& pc);  // a write to the port
std::uint8_t read(Pc& pc);    // bits 0-3 the axis timers, bits 4-7 the buttons (0 = pressed)

// The tight loop of reads that measures an axis: reads the port until every
// bit of `mask` reads 0, and gives the number of reads, the last included. A
// 16-bit count gives up after 0xFFFF reads: nullopt, the bits had not fallen.
std::optional<std::uint16_t> count_reads_until_clear(Pc& pc, std::uint8_t mask);

}  // namespace platform::game_port
