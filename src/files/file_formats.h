#pragma once
// The program's four kinds of file and the operations that load and save
// them, all through the one record file. Each operation writes its own
// extension into the file control block, whose drive and name the file name
// entry has set; the name stays from one operation to the next.
//
// Nothing in a file is trusted to stay in range: a value read from a file is
// brought into range where it arrives, before anything indexes with it.

#include <cstdint>

#include "control/context.h"
#include "files/record_file.h"
#include "state/shared_types.h"

namespace chroma {

inline constexpr FileExtension PICTURE_EXTENSION{'B', 'S', 'V'};  // pictures and forms
inline constexpr FileExtension PATTERN_EXTENSION{'P', 'A', 'T'};
inline constexpr FileExtension BLOCK_EXTENSION{'B', 'L', 'K'};
inline constexpr FileExtension FONT_EXTENSION{'F', 'N', 'T'};

// A picture file: BASIC's BSAVE memory image of the frame buffer.
namespace bsave {
inline constexpr std::uint8_t MARKER = 0xFD;
inline constexpr std::uint16_t SEGMENT = 0xB800;
inline constexpr std::uint16_t OFFSET = 0x0000;
inline constexpr std::uint16_t LENGTH = 0x3F40;  // both banks' rows, the first gap between them
// File offsets: the marker, then segment, offset and length, little-endian words.
inline constexpr std::uint16_t MARKER_AT = 0;
inline constexpr std::uint16_t SEGMENT_AT = 1;
inline constexpr std::uint16_t OFFSET_AT = 3;
inline constexpr std::uint16_t LENGTH_AT = 5;
inline constexpr std::uint16_t HEADER_BYTES = 7;
// The image holds the settings in the first two bytes of the gap after the even rows.
inline constexpr std::uint16_t BACKGROUND_IN_IMAGE = 0x1F40;
inline constexpr std::uint16_t PALETTE_IN_IMAGE = 0x1F41;
}  // namespace bsave

// A pattern file: the 64 cells of one fill pattern, row by row.
inline constexpr std::uint16_t PATTERN_FILE_BYTES = 64;

// A block file: the spans (columns - 1, rows - 1) as little-endian words,
// then a colour code a nibble, rows from the top, points from the left.
namespace block_file {
inline constexpr std::uint16_t SPAN_X_AT = 0;
inline constexpr std::uint16_t SPAN_Y_AT = 2;
inline constexpr std::uint16_t HEADER_BYTES = 4;
inline constexpr std::uint16_t SPAN_X_MAXIMUM = PICTURE_WIDTH - 1;
inline constexpr std::uint16_t SPAN_Y_MAXIMUM = PICTURE_HEIGHT - 1;
}  // namespace block_file

// A font file's cells, as loaded, stay small enough to form a grid even when
// width Large doubles them both: at most 320 points across, 127 rows down.
inline constexpr std::uint8_t FONT_CELL_WIDTH_MAXIMUM = 160;
inline constexpr std::uint8_t FONT_CELL_HEIGHT_MAXIMUM = 63;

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

}  // namespace chroma
