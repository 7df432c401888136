#pragma once
// The Patterns branch of the I/O options: the four fill patterns (the colours
// of F7..F10) loaded from pattern files, saved to them, and edited cell by
// cell on a screen of their own. A loaded or edited pattern is in force at
// once for every drawing in its colour; there is no undo.

#include <cstdint>
#include <string_view>

#include "control/context.h"

namespace chroma {

// Entered from the I/O options' "P". Never returns: each branch ends in the
// menu, its prompt area or the whole menu drawn again.
[[noreturn]] void io_patterns_dialog(Context& ctx);

[[noreturn]] void pattern_load(Context& ctx);
[[noreturn]] void pattern_edit(Context& ctx);
[[noreturn]] void pattern_save(Context& ctx);

// The answer of the slot prompt: Esc, or the slot 0..3 of F7..F10.
inline constexpr std::uint8_t PATTERN_SLOT_ESC = 0xFF;

// On the row below the title just printed: the slot prompt with `verb` after
// it (e.g. "Load : $"), and the wait for F7..F10 or Esc.
std::uint8_t ask_pattern_slot(Context& ctx, std::string_view verb);

}  // namespace chroma
