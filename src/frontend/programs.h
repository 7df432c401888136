#pragma once
// The programs the virtual DOS knows by name, set up as the command line asks
// (the pointing device goes into CHROMA's device block).

#include <vector>

#include "frontend/options.h"
#include "platform/program.h"

namespace frontend {

std::vector<platform::ProgramDefinition> programs_for(const Options& options);

}  // namespace frontend
