#pragma once
// The run in a window on a person's desktop: the display scaled to the
// adapter's 4:3 picture, the host keyboard as the PC's, the mouse or a game
// controller as the pointing device, a virtual clock paced to real time. A
// script is a macro.

#include <vector>

#include "frontend/options.h"
#include "frontend/script.h"
#include "platform/program.h"

namespace frontend {

// Runs and returns the process's exit status; 2 when there is no display to
// open a window on. `options` hold the script's setup (script_for).
int run_window(const Options& options, Script script, const std::vector<platform::ProgramDefinition>& programs);

}  // namespace frontend
