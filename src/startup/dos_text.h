#pragma once
// Texts printed through DOS's string output, which reads a '$'-terminated
// text from memory: the text goes through the program's work buffer.

#include <string_view>

#include "state/context.h"

namespace chroma {

// Prints `text` (its '$' terminators, if any, end the pieces DOS shows; the
// text itself holds none) at DOS's text cursor.
void print_through_dos(Context& ctx, std::string_view text);

}  // namespace chroma
