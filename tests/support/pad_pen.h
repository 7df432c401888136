#pragma once
// The absolute pad as a user handles it on the virtual game port, with the
// counts the frontend's calibration gives: the pen on a point of the picture,
// or lifted.

#include "frontend/game_port_calibration.h"
#include "machine/machine.h"

namespace testing_support {

inline void put_pad_pen(machine::Machine& m, int x, int y) {
    m.game_port().set_axis(0, frontend::pad_x_count(x));
    m.game_port().set_axis(1, frontend::pad_y_count(y));
}

inline void lift_pad_pen(machine::Machine& m) {
    m.game_port().set_axis(0, frontend::PAD_OFF_COUNT);
    m.game_port().set_axis(1, frontend::PAD_OFF_COUNT);
}

}  // namespace testing_support
