#pragma once
// The program's record read from outside it: the copy of CHROMA whose editor
// has the machine (its keyboard handler holds INT 9) and the EditorState that
// start-up laid at the head of that copy's data area. For the hosts that
// follow where the program is and what it shows; they only read it.

#include <cstdint>
#include <optional>

#include "machine/pc.h"
#include "state/editor_state.h"

namespace frontend {

// The program segment prefix of the copy whose editor has the machine; none
// while no editor has it (the banner of a resident copy, the prompt, the
// programs run from it).
std::optional<std::uint16_t> copy_in_control(machine::VirtualPc& pc);

// That copy's record; null while no editor has the machine.
const chroma::EditorState* record_in_control(machine::VirtualPc& pc);

}  // namespace frontend
