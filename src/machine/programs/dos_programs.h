#pragma once
// The programs the virtual PC's DOS comes with: its command prompt and the
// programs that put graphics on the screen.

#include <vector>

#include "machine/dos/dos.h"

namespace machine::programs {

inline constexpr const char* PROMPT_NAME = "COMMAND";
inline constexpr const char* SHOW_NAME = "SHOW";
inline constexpr const char* DEMO_NAME = "DEMO";

// The prompt's tail, when it is not blank, is its first command line, shown
// after the prompt as if it had been typed there.
ProgramImage prompt_program();
// SHOW NAME: the picture file NAME (extension BSV when none is typed).
ProgramImage show_program();
// DEMO: a column of colour a timer tick until Esc.
ProgramImage demo_program();

std::vector<ProgramImage> dos_programs();

}  // namespace machine::programs
