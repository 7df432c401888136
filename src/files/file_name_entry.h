#pragma once
// The file name every load and save asks for, in the menu's prompt area: the
// current name, offered first; a new one typed with DOS's line input; or, for
// an empty line, a list of the files of the operation's type on a drive. The
// operation adds its own extension afterwards: a typed one is never used.

#include "control/context.h"

namespace chroma {

// Returns once a name is chosen, with its drive and name in the file control
// block and current_file_name showing it. Esc at the first question or while
// a name is typed abandons the operation: the menu is drawn again. A Block
// Save waiting for its block is given up first: the file control block is the
// new operation's.
void enter_file_name(Context& ctx);

}  // namespace chroma
