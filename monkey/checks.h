#pragma once
// What the monkey checks after every event: the ranges of every field of each
// copy's EditorState and of its stack, and that no byte of the virtual PC
// outside the areas somebody owns has changed.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "machine/pc.h"
#include "state/editor_state.h"

namespace monkey {

// A copy of CHROMA in the virtual DOS's memory: where it starts and the
// paragraphs of it the program uses (its DOS block may be larger).
struct ChromaCopy {
    std::uint16_t psp = 0;
    std::uint16_t paragraphs = 0;
    bool editor_active = false;  // its editor's keyboard handler has INT 9
    bool resident = false;
};

std::vector<ChromaCopy> chroma_copies(machine::VirtualPc& pc);
chroma::EditorState& state_of(machine::VirtualPc& pc, const ChromaCopy& copy);

// The first field of the record that is out of its range, named with its value.
std::optional<std::string> state_out_of_range(const chroma::EditorState& s);
// The processor's stack pointer, while the stack is the copy's own, is inside it.
std::optional<std::string> stack_out_of_range(const machine::Registers& cpu, const chroma::EditorState& s);

// A half-open run of linear addresses.
struct Range {
    std::uint32_t begin;
    std::uint32_t end;
};

// The areas whose bytes may change at a moment: the copies of the program
// (from their PSP to the end of their last buffer), the frame buffer, the two
// vectors the program installs, the BIOS's own fields of its data area and the
// equipment word the program sets. While no editor has the machine, DOS and the
// programs run from its prompt own their blocks and the free memory they are
// loaded into; while an editor has it, they are frozen.
std::vector<Range> changeable_areas(machine::VirtualPc& pc, const std::vector<ChromaCopy>& copies);

// Keeps the previous event's bytes of the whole memory and compares what
// neither then nor now was changeable.
class MemoryWatch {
public:
    void reset() { started_ = false; }
    std::optional<std::string> check(machine::VirtualPc& pc, const std::vector<ChromaCopy>& copies);

private:
    bool started_ = false;
    std::vector<std::uint8_t> previous_;
    std::vector<Range> previous_areas_;
};

}  // namespace monkey
