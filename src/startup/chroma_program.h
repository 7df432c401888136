#pragma once
// The program file as DOS loads it: its header (no extra memory needed, as
// much as DOS will give), its load image (the code area starting with the
// device block, and the data area), and its entry points.

#include "input/device_config.h"
#include "platform/program.h"

namespace chroma {

inline constexpr const char* PROGRAM_FILE_NAME = "CHROMA";

platform::ProgramDefinition chroma_program(const DeviceConfig& device = {});

}  // namespace chroma
