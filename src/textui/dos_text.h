#pragma once
// Texts printed through DOS's string output, which reads a '$'-terminated
// text from memory: the text goes through the program's work buffer.

#include <string_view>

#include "control/context.h"

namespace chroma {

// Prints `text`, which holds no '$', at DOS's text cursor; long texts go
// through the buffer in pieces.
void print_through_dos(Context& ctx, std::string_view text);

}  // namespace chroma
