#pragma once
// A program as DOS loads it: its header's memory requests and stack, its load
// image, and the routines that stand in its code at offsets from its load
// segment (the entry point and the interrupt handlers it installs).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/pc.h"

namespace machine {
class Dos;
}

namespace platform {

using ProgramRoutine = void (*)(Pc&);

struct ProgramRoutineEntry {
    std::uint16_t offset;
    const char* name;
    ProgramRoutine routine;
};

struct ProgramDefinition {
    std::string name;
    std::vector<std::uint8_t> load_image;
    std::uint16_t load_paragraphs = 0;
    std::uint16_t min_extra_paragraphs = 0;
    std::uint16_t max_extra_paragraphs = 0xFFFF;
    std::uint16_t stack_segment = 0;
    std::uint16_t stack_pointer = 0;
    std::uint16_t entry_offset = 0;
    std::vector<ProgramRoutineEntry> routines;
};

// Makes the program one that the virtual DOS can run by its name.
void install_program(machine::Dos& dos, const ProgramDefinition& program);

}  // namespace platform
