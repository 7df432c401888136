#pragma once
// The programs the virtual DOS knows by name, set up as the command line asks
// (the pointing device goes into CHROMA's device block).

#include <vector>

#include "frontend/options.h"
#include "input/device_config.h"
#include "platform/program.h"

namespace frontend {

std::vector<platform::ProgramDefinition> programs_for(const Options& options);

// The device block as an installer would write it for the device the
// frontend connects to the game port.
chroma::DeviceConfig device_block_for(PointingDevice device);

}  // namespace frontend
