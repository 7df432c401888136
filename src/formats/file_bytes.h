#pragma once
// The program's four kinds of file as bytes: where each field lies, how a
// value read from a file is brought into range, and whole files read from and
// written to bytes in memory. The program's own loads and saves
// (file_formats.h) go through DOS's records with these layouts and these
// rules; the converter reads and writes the same files on the host's disk with
// the functions at the end. Nothing here knows of DOS or the PC.

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

#include "state/editor_state.h"
#include "state/fill_pattern.h"
#include "state/font.h"
#include "state/shared_types.h"

namespace chroma {

// Each kind of file is told by its extension.
inline constexpr std::array<char, 3> PICTURE_EXTENSION{'B', 'S', 'V'};  // pictures and forms
inline constexpr std::array<char, 3> PATTERN_EXTENSION{'P', 'A', 'T'};
inline constexpr std::array<char, 3> BLOCK_EXTENSION{'B', 'L', 'K'};
inline constexpr std::array<char, 3> FONT_EXTENSION{'F', 'N', 'T'};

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

inline constexpr std::array<std::uint8_t, HEADER_BYTES> HEADER{
    MARKER,
    static_cast<std::uint8_t>(SEGMENT & 0xFF), static_cast<std::uint8_t>(SEGMENT >> 8),
    static_cast<std::uint8_t>(OFFSET & 0xFF),  static_cast<std::uint8_t>(OFFSET >> 8),
    static_cast<std::uint8_t>(LENGTH & 0xFF),  static_cast<std::uint8_t>(LENGTH >> 8),
};
static_assert(LENGTH_AT + 2 == HEADER_BYTES);
// What a reader takes: the header and the image, not the filler to the record's end.
inline constexpr std::uint32_t FILE_BYTES_READ = HEADER_BYTES + LENGTH;
}  // namespace bsave

// A pattern file: the 64 cells of one fill pattern, row by row.
inline constexpr std::uint16_t PATTERN_FILE_BYTES = 64;
static_assert(sizeof(FillPattern) == PATTERN_FILE_BYTES, "a fill pattern is the pattern file's 64 bytes, row by row");

// A block file: the spans (columns - 1, rows - 1) as little-endian words,
// then a colour code a nibble, rows from the top, points from the left.
namespace block_file {
inline constexpr std::uint16_t SPAN_X_AT = 0;
inline constexpr std::uint16_t SPAN_Y_AT = 2;
inline constexpr std::uint16_t HEADER_BYTES = 4;
inline constexpr std::uint16_t SPAN_X_MAXIMUM = PICTURE_WIDTH - 1;
inline constexpr std::uint16_t SPAN_Y_MAXIMUM = PICTURE_HEIGHT - 1;
// The bytes a block of these spans takes: the header, then a nibble a point.
constexpr std::uint32_t bytes_for(std::uint16_t span_x, std::uint16_t span_y) {
    const std::uint32_t points = (std::uint32_t{span_x} + 1) * (std::uint32_t{span_y} + 1);
    return HEADER_BYTES + (points + 1) / 2;
}
}  // namespace block_file

// A font file's cells, as loaded, stay small enough to form a grid even when
// width Large doubles them both: at most 320 points across, 127 rows down.
inline constexpr std::uint8_t FONT_CELL_WIDTH_MAXIMUM = 160;
inline constexpr std::uint8_t FONT_CELL_HEIGHT_MAXIMUM = 63;
static_assert(2 * FONT_CELL_WIDTH_MAXIMUM <= PICTURE_WIDTH && 2 * FONT_CELL_HEIGHT_MAXIMUM <= 127);

// --- values from files, brought into range ---

// The CGA's colour select takes the background in its low four bits.
constexpr std::uint8_t background_from_file(std::uint8_t value) {
    return static_cast<std::uint8_t>(value & (BACKGROUND_COUNT - 1));
}
// A palette the program does not have shows the picture in the first one.
constexpr std::uint8_t palette_from_file(std::uint8_t value) { return value < PALETTE_COUNT ? value : PALETTE_0; }
// A point holds two bits: the low two of the value.
constexpr std::uint8_t colour_from_file(std::uint8_t value) { return static_cast<std::uint8_t>(value & COLOUR_CODE_MASK); }
// A span beyond the picture is the picture's.
constexpr std::uint16_t span_from_file(std::uint16_t value, std::uint16_t maximum) { return std::min(value, maximum); }
constexpr std::uint8_t cell_from_file(std::uint8_t value, std::uint8_t maximum) {
    return std::clamp<std::uint8_t>(value, 1, maximum);
}

// --- whole files as bytes ---

// What a file of the wrong kind or cut short gets: what it lacks, in words.
class FileBytesError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using FileBytes = std::span<const std::uint8_t>;

// A picture file's image (the frame buffer's first 16,192 bytes, the gap
// between the banks included) and its two settings.
struct PictureFile {
    std::array<std::uint8_t, bsave::LENGTH> image{};
    std::uint8_t background = 0;
    std::uint8_t palette = PALETTE_0;

    std::uint8_t code_at(std::uint16_t x, std::uint16_t y) const;
    void set_code(std::uint16_t x, std::uint16_t y, std::uint8_t code);
};

// The file as the program's Save Picture writes it: the header, the image
// with the settings in its gap, zeros to the end of the last record.
std::vector<std::uint8_t> picture_file_bytes(const PictureFile& picture);
// Throws FileBytesError for a file without BSAVE's marker or shorter than the
// 16,199 bytes Load Picture reads. The settings are brought into range.
PictureFile picture_from_file_bytes(FileBytes bytes);

// Throws FileBytesError for a file shorter than its 64 cells.
FillPattern pattern_from_file_bytes(FileBytes bytes);

// A block file's points: (span_x + 1) x (span_y + 1) colour codes, row by row.
struct BlockFile {
    std::uint16_t span_x = 0;
    std::uint16_t span_y = 0;
    std::vector<std::uint8_t> codes;

    int width() const { return span_x + 1; }
    int height() const { return span_y + 1; }
};
// Throws FileBytesError for a file shorter than its header and the nibbles its spans call for.
BlockFile block_from_file_bytes(FileBytes bytes);

// Throws FileBytesError for a file shorter than a font's 5,763 bytes. The cells are brought into range.
Font font_from_file_bytes(FileBytes bytes);

}  // namespace chroma
