#pragma once
// The game adapter, port 0x201.

#include <cstdint>

#include "platform/pc.h"

namespace platform::game_port {

void fire_one_shots(Pc& pc);  // a write to the port
std::uint8_t read(Pc& pc);    // bits 0-3 the axis timers, bits 4-7 the buttons (0 = pressed)

}  // namespace platform::game_port
