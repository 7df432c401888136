/*
 * Builds the list of programs for the virtual DOS, which holds just the chroma program with its
 * device block. The block comes either ready-made from the options or from device_block_for, which
 * fills in the chosen pointing device.
 */
#include "frontend/programs.h"

#include "frontend/game_port_calibration.h"
#include "startup/chroma_program.h"

namespace frontend {

chroma::DeviceConfig device_block_for(PointingDevice device) {
    chroma::DeviceConfig c;
    switch (device) {
    // The keyboard keeps the block's defaults, and the masks below are skipped for it too.
    case PointingDevice::keyboard: break;
    case PointingDevice::joystick:
        c.device_type = chroma::DEVICE_JOYSTICK;
        c.x_low_threshold = c.y_low_threshold = STICK_LOW_THRESHOLD;
        c.x_high_threshold = c.y_high_threshold = STICK_HIGH_THRESHOLD;
        break;
    case PointingDevice::pad:
        c.device_type = chroma::DEVICE_PAD;
        c.x_range = PAD_X_RANGE;
        c.y_range = PAD_Y_RANGE;
        c.x_offset = PAD_X_OFFSET;
        c.y_offset = PAD_Y_OFFSET;
        break;
    }
    if (device != PointingDevice::keyboard) {
        c.button_mask = BUTTON_MASK;
        c.x_axis_mask = X_AXIS_MASK;
        c.y_axis_mask = Y_AXIS_MASK;
    }
    return c;
}

std::vector<platform::ProgramDefinition> programs_for(const Options& options) {
    static_assert(DEVICE_BLOCK_BYTES == chroma::DEVICE_CONFIG_BYTES);
    // A block given in the options wins outright: options.device is then not consulted for it.
    if (options.device_block) return {chroma::chroma_program(chroma::device_config_from_bytes(*options.device_block))};
    return {chroma::chroma_program(device_block_for(options.device))};
}

}  // namespace frontend
