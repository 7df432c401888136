#pragma once
// The font the program file carries: 8 x 8 cells with the glyphs the BIOS
// draws the graphics modes' characters with, for 0x21..0x7F, and nothing
// beyond them.

#include "state/font.h"

namespace chroma {

Font built_in_font();

}  // namespace chroma
