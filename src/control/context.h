#pragma once
// What every operation of the program works on: the PC, the editor's record
// and where that record lies in the PC's memory. Only the entry points that
// the machine calls (the DOS entry, the interrupt handlers) build one, from
// the word in the code area that names the data area (program_memory.h);
// everything else is handed it.

#include "platform/pc.h"
#include "state/editor_state.h"

namespace chroma {

struct Context {
    platform::Pc pc;
    EditorState& state;
    // Far address of `state`; with platform::memory::address_of_field it gives
    // the far address of any of its fields.
    platform::FarPtr state_address;
};

}  // namespace chroma
