#pragma once
// The programs the virtual PC's DOS comes with: its command prompt and the
// programs that put graphics on the screen, for whoever boots the PC to
// install beside the programs it runs.

#include <cstdint>
#include <vector>

#include "platform/program.h"

namespace dos_programs {

inline constexpr const char* PROMPT_NAME = "COMMAND";
inline constexpr const char* SHOW_NAME = "SHOW";
inline constexpr const char* DEMO_NAME = "DEMO";

// The prompt's tail, when it is not blank, is its first command line, shown
// after the prompt as if it had been typed there.
platform::ProgramDefinition prompt_program();
// SHOW NAME: the picture file NAME (extension BSV when none is typed).
platform::ProgramDefinition show_program();
// DEMO: a column of colour a timer tick until Esc.
platform::ProgramDefinition demo_program();

std::vector<platform::ProgramDefinition> dos_programs();

// How each of them is made, as DOS loads it: `load_paragraphs` after its PSP
// and no memory beyond them, 256 bytes of stack at the paragraph
// `stack_segment` of them, and one routine, its entry, at offset 0.
platform::ProgramDefinition one_routine_program(const char* name, std::uint16_t load_paragraphs, std::uint16_t stack_segment,
                                                const char* routine_name, platform::ProgramRoutine entry);

}  // namespace dos_programs
