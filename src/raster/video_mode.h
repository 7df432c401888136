#pragma once
// The graphics mode and the whole-picture copies.
//
// The picture is the frame buffer itself. Two 16 KB areas in the PC's memory
// hold exact copies of all of it, the gaps behind the banks included: the
// undo copy (the one level of undo, and where the picture waits while the text
// menu is up) and the form buffer (a second picture that can be shown in
// place of the first). The undo copy also keeps the live pen as it was.

#include <cstdint>

#include "control/context.h"

namespace chroma {

// Colour-select bit 4: the palette's intense foreground colours.
inline constexpr std::uint8_t INTENSE_FOREGROUND = 0x10;

// Sets the graphics mode for `palette`, with `background` in the four-colour
// modes. Setting a mode clears the picture; callers that keep it copy it back.
void set_video_mode(Context& ctx);
// Only the background's colour select, so the background changes without
// touching the picture (in 640 x 200 the CGA takes it as the lit pixels' colour).
void select_background(Context& ctx);

// Picture into the undo copy, live pen into PEN_UNDO; nothing while the form is shown.
void save_undo_copy(Context& ctx);
// The picture alone into the undo copy, for a screen that goes through text
// mode and back: PEN_UNDO stays the pen kept with the last undo copy.
void keep_picture_in_undo_copy(Context& ctx);
// The undo copy onto the picture, and nothing else.
void put_back_kept_picture(Context& ctx);
// Undo copy onto the picture, PEN_UNDO into the live pen, located afresh on the
// restored picture. Done whether or not the form is shown.
void restore_undo_copy(Context& ctx);
// Exchanges the picture and the form buffer byte for byte and toggles
// `form_shown`; twice in a row changes nothing.
void swap_form_buffer(Context& ctx);

}  // namespace chroma
