/*
 * Lists the programs and fills in the definition they share.
 */
#include "dos_programs/dos_programs.h"

namespace dos_programs {

std::vector<platform::ProgramDefinition> dos_programs() { return {prompt_program(), show_program(), demo_program()}; }

platform::ProgramDefinition one_routine_program(const char* name, std::uint16_t load_paragraphs, std::uint16_t stack_segment,
                                                const char* routine_name, platform::ProgramRoutine entry) {
    platform::ProgramDefinition p;
    p.name = name;
    p.load_paragraphs = load_paragraphs;
    p.max_extra_paragraphs = 0;
    p.stack_segment = stack_segment;
    // The stack grows down from here, so load_paragraphs must reach stack_segment + 0x10: 0x10 +
    // 0x10 = 0x20 for the demo.
    p.stack_pointer = 0x100;
    p.entry_offset = 0;
    p.routines = {{0, routine_name, entry}};
    return p;
}

}  // namespace dos_programs
