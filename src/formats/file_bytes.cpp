/*
 * Turns whole picture, pattern, block and font files in memory into the program's structures, and
 * pictures back into files. Each reader follows one path: the length is checked first, then the
 * fields are copied or unpacked, and settings, colours, spans and cell sizes pass through the
 * header's range functions. A failed check throws before a result exists, so a caller gets a
 * complete structure or none. No state is shared between calls.
 */
#include "formats/file_bytes.h"

#include <cstring>
#include <string>

#include "state/picture_points.h"

namespace chroma {

namespace {

// Does no bounds check: call require_bytes for at + 2 bytes first. The low byte comes first, so
// 0x3F 0x01 gives 0x013F, 319.
std::uint16_t word_at(FileBytes bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// A longer file passes, since a file padded to whole records has filler after its data.
void require_bytes(FileBytes bytes, std::size_t needed, const std::string& what) {
    if (bytes.size() < needed)
        throw FileBytesError("cut short: " + what + " needs " + std::to_string(needed) + " bytes and the file has only " +
                             std::to_string(bytes.size()));
}

}  // namespace

std::uint8_t PictureFile::code_at(std::uint16_t x, std::uint16_t y) const {
    const std::uint8_t index = pixel_index_of(x);
    return static_cast<std::uint8_t>((image[picture_byte_offset(x, y)] >> pixel_shift(index)) & COLOUR_CODE_MASK);
}

void PictureFile::set_code(std::uint16_t x, std::uint16_t y, std::uint8_t code) {
    const std::uint8_t index = pixel_index_of(x);
    std::uint8_t& byte = image[picture_byte_offset(x, y)];
    // Clears only this point's bits, then puts the new ones in; masking the code keeps a larger
    // value out of the neighbouring points, so 6 is stored as 2.
    byte = static_cast<std::uint8_t>((byte & ~pixel_mask_of(index)) | ((code & COLOUR_CODE_MASK) << pixel_shift(index)));
}

std::vector<std::uint8_t> picture_file_bytes(const PictureFile& picture) {
    constexpr std::size_t written = bsave::HEADER_BYTES + bsave::LENGTH;
    // Rounds up to whole records: 7 + 16,192 = 16,199 bytes become 127 records of 128, 16,256
    // bytes.
    std::vector<std::uint8_t> file((written + RECORD_SIZE - 1) / RECORD_SIZE * RECORD_SIZE, 0x00);
    std::copy(bsave::HEADER.begin(), bsave::HEADER.end(), file.begin());
    std::uint8_t* image = file.data() + bsave::HEADER_BYTES;
    std::memcpy(image, picture.image.data(), picture.image.size());
    // Must follow the copy of the image, whose own bytes at these two places may differ from the
    // fields.
    image[bsave::BACKGROUND_IN_IMAGE] = picture.background;
    image[bsave::PALETTE_IN_IMAGE] = picture.palette;
    return file;
}

PictureFile picture_from_file_bytes(FileBytes bytes) {
    // The test for empty comes first because the marker test reads a byte.
    if (bytes.empty() || bytes[bsave::MARKER_AT] != bsave::MARKER)
        throw FileBytesError("not a picture file: it does not begin with BSAVE's marker byte 0xFD");
    require_bytes(bytes, bsave::FILE_BYTES_READ, "a picture file");
    PictureFile picture;
    std::memcpy(picture.image.data(), bytes.data() + bsave::HEADER_BYTES, picture.image.size());
    // Only the fields are brought into range; the image keeps the bytes as they were read.
    picture.background = background_from_file(picture.image[bsave::BACKGROUND_IN_IMAGE]);
    picture.palette = palette_from_file(picture.image[bsave::PALETTE_IN_IMAGE]);
    return picture;
}

FillPattern pattern_from_file_bytes(FileBytes bytes) {
    require_bytes(bytes, PATTERN_FILE_BYTES, "a pattern file");
    FillPattern pattern{};
    for (std::size_t r = 0; r < PATTERN_SIDE; ++r)
        for (std::size_t c = 0; c < PATTERN_SIDE; ++c) pattern[r][c] = colour_from_file(bytes[r * PATTERN_SIDE + c]);
    return pattern;
}

BlockFile block_from_file_bytes(FileBytes bytes) {
    require_bytes(bytes, block_file::HEADER_BYTES, "a block file's header");
    BlockFile block;
    // Limiting the spans before anything is computed from them bounds both the length demanded and
    // the memory taken.
    block.span_x = span_from_file(word_at(bytes, block_file::SPAN_X_AT), block_file::SPAN_X_MAXIMUM);
    block.span_y = span_from_file(word_at(bytes, block_file::SPAN_Y_AT), block_file::SPAN_Y_MAXIMUM);
    const std::size_t points = static_cast<std::size_t>(block.width()) * block.height();
    require_bytes(bytes, block_file::bytes_for(block.span_x, block.span_y),
                  "a block of " + std::to_string(block.width()) + " x " + std::to_string(block.height()) + " points");
    block.codes.resize(points);
    // Two nibbles to a byte, the first in the high half.
    for (std::size_t i = 0; i < points; ++i) {
        // Rows are not padded: in a 3 x 3 block, point 3 starts the second row in the low half of
        // byte 5, and the ninth point leaves a low half unused.
        const std::uint8_t byte = bytes[block_file::HEADER_BYTES + i / 2];
        block.codes[i] = colour_from_file(i % 2 == 0 ? byte >> 4 : byte & 0x0F);
    }
    return block;
}

Font font_from_file_bytes(FileBytes bytes) {
    require_bytes(bytes, FONT_BYTES, "a font file");
    Font font;
    // The file is the Font's memory image, so a change to that structure's layout changes the file
    // format.
    std::memcpy(&font, bytes.data(), FONT_BYTES);
    font.cell_width = cell_from_file(font.cell_width, FONT_CELL_WIDTH_MAXIMUM);
    font.cell_height = cell_from_file(font.cell_height, FONT_CELL_HEIGHT_MAXIMUM);
    return font;
}

}  // namespace chroma
