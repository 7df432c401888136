#pragma once
// How the program finds its state and its own parts in the PC's memory.
// Start-up stores the data area's paragraph in a word of the code area; every
// entry point (the DOS entry, the interrupt handlers) reads it through its own
// code segment and builds its Context from it. The other addresses follow from
// the data area's, by the layout of memory_layout.h.

#include <cstdint>

#include "control/context.h"
#include "state/font.h"

namespace chroma {

// The context of the copy of the program whose code is running.
Context context_from_code(platform::Pc& pc);
// The context of the copy whose data area is at `data_segment`.
Context context_at(platform::Pc& pc, std::uint16_t data_segment);

std::uint16_t program_segment_prefix(const Context& ctx);
std::uint16_t program_code_segment(const Context& ctx);
platform::FarPtr code_area_address(const Context& ctx, std::uint16_t offset);

// The font in the code area: the built-in one, or the one last loaded.
Font& font_of(Context& ctx);

// Character i (from 0) of the command tail in the program segment prefix.
platform::FarPtr command_tail_address(const Context& ctx, std::uint16_t i);

// Where the program's text buffer lies: texts are printed through DOS from memory.
platform::FarPtr work_buffer_address(const Context& ctx);

}  // namespace chroma
