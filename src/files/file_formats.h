#pragma once
// The program's four kinds of file and the operations that load and save
// them, all through the one record file. Each operation writes its own
// extension into the file control block, whose drive and name the file name
// entry has set; the name stays from one operation to the next.
//
// Nothing in a file is trusted to stay in range: a value read from a file is
// brought into range where it arrives, before anything indexes with it, by
// the rules of file_bytes.h, which also lays out every field.

#include <cstdint>
#include <type_traits>

#include "control/context.h"
#include "formats/file_bytes.h"
#include "files/record_file.h"
#include "state/shared_types.h"

namespace chroma {

static_assert(std::is_same_v<const FileExtension, decltype(PICTURE_EXTENSION)>,
              "the kinds' extensions are the file control block's");

// --- the menu's picture, form and font files ---

// Opens the picture file, sets the graphics mode and reads the picture onto
// the screen with its background and palette, then enter_menu keeps it in the
// undo copy. A file that cannot be opened changes nothing.
[[noreturn]] void load_picture_file(Context& ctx);
// Writes the picture the undo copy holds (the menu is up) with the current
// background and palette in its gap bytes; returns once the file is in place.
void save_picture_file(Context& ctx);
// Reads a picture file into the form buffer; its background and palette are
// not taken. Without a form buffer nothing is read. Returns.
void load_form_file(Context& ctx);
// Reads a font file over the font Text mode draws with. Returns.
void load_font_file(Context& ctx);

// --- pattern files, for the pattern editor ---

// Reads a pattern file into fill pattern `slot` (0..3, the colours of F7..F10).
void load_pattern_file(Context& ctx, std::uint8_t slot);
// Writes fill pattern `slot` as a pattern file; returns once it is in place.
void save_pattern_file(Context& ctx, std::uint8_t slot);

// --- block files, for Block Load and Block Save ---

// Opens the block file (again, for each placement) at its start.
void open_block_file(Context& ctx);
// Reads the spans into span_x and span_y.
void read_block_header(Context& ctx);
// Passes over the two values the nibble stream gives before the first point.
void skip_block_lead_in(Context& ctx);
// The colour code of the next point.
std::uint8_t read_block_colour(Context& ctx);

// Creates the block file (with the question before replacing one).
void create_block_file(Context& ctx);
// Writes span_x and span_y.
void write_block_header(Context& ctx);
// Writes the colour code of the next point.
void write_block_colour(Context& ctx, std::uint8_t colour_code);
// Ends the block file (close_written_file).
void close_block_file(Context& ctx);
// Block Save's file, created in the menu, waits for its block, across the
// menu and back, until the block is chosen and written. Leaving Block Save
// for another mode, for New Picture or End, or for another file operation
// (only one file is in use at a time) gives the file up, as a save that fails
// does, and makes the mode Dot; the menu's mode field then says so.
void give_up_block_save(Context& ctx);

}  // namespace chroma
