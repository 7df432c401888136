#pragma once
// The pointing device on the game port, chosen and calibrated by the device
// block: a joystick read as nine direction zones, or an absolute pad scaled
// to the picture, each with its button. An axis is measured by firing the
// port's one-shots and counting the reads until its timer bit falls; the
// counts depend on the processor's speed, and the block's thresholds, ranges
// and offsets are in the same unit.

#include "control/context.h"
#include "input/device_config.h"

namespace chroma {

// One reading, into the poll's fields: the raw counts, the stick's direction
// or the pad's scaled position, and the button. device_active is set when the
// stick is off centre, the pad gives a position, or a debounced button press
// was seen; point_confirmed when the button was down at its first read. With
// the keyboard only, the fields say that there is no device.
void read_pointing_device(Context& ctx, const DeviceConfig& config);

}  // namespace chroma
