#pragma once
// A run without a window: the script (if any) on a virtual clock, the
// command line's snapshots when it ends.

#include <vector>

#include "frontend/options.h"
#include "frontend/script.h"
#include "platform/program.h"

namespace frontend {

// Runs and returns the process's exit status; a bad script is refused before
// the run with status 2.
int run_headless(const Options& options, const std::vector<platform::ProgramDefinition>& programs);
// The same with the script loaded already and its setup in `options`.
int run_headless(const Options& options, Script script, const std::vector<platform::ProgramDefinition>& programs);

}  // namespace frontend
