#pragma once
// How a program's end travels: the termination services throw it, and the
// run() that started the program catches it, past every frame of the program
// in between.

#include <cstdint>
#include <optional>

#include "machine/dos/dos.h"

namespace machine {

struct Dos::ProgramEnd {
    std::uint16_t psp;
    std::uint8_t exit_code;
    std::optional<std::uint32_t> keep_paragraphs;  // set when the program stays resident
};

}  // namespace machine
