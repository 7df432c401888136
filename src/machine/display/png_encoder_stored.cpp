// The web build's PNG encoder: the same files as the desktop's, but with the
// picture's bytes in stored (uncompressed) deflate blocks, since there is no
// libpng to link there. Every PNG reader reads them; a 640 x 200 screenshot is
// about 380 KB instead of a few.

#include <array>
#include <vector>

#include "machine/display/png_chunks.h"
#include "machine/display/png_encoder.h"

namespace machine {

namespace {

void write_chunk(std::FILE* out, std::string_view type, std::span<const std::uint8_t> data) {
    std::vector<std::uint8_t> chunk;
    png_chunks::append_chunk(chunk, type, data);
    std::fwrite(chunk.data(), 1, chunk.size(), out);
}

// A row as the file holds it: filter type 0, then the pixels, indices packed
// to `bits` with the leftmost in the high bits.
void append_row(std::vector<std::uint8_t>& raw, const std::uint8_t* row, const PngPicture& picture, bool indexed) {
    raw.push_back(0);
    if (!indexed) {
        raw.insert(raw.end(), row, row + static_cast<std::size_t>(picture.width) * 3);
        return;
    }
    const int bits = picture.index_bits;
    std::uint8_t byte = 0;
    int used = 0;
    for (int x = 0; x < picture.width; ++x) {
        byte = static_cast<std::uint8_t>(byte | ((row[x] & ((1 << bits) - 1)) << (8 - bits - used)));
        used += bits;
        if (used == 8) {
            raw.push_back(byte);
            byte = 0;
            used = 0;
        }
    }
    if (used > 0) raw.push_back(byte);
}

// The zlib stream of stored blocks (at most 65,535 bytes each) and its Adler-32.
std::vector<std::uint8_t> stored_zlib(const std::vector<std::uint8_t>& raw) {
    std::vector<std::uint8_t> z{0x78, 0x01};
    constexpr std::size_t BLOCK = 65535;
    std::size_t at = 0;
    do {
        std::size_t length = std::min(BLOCK, raw.size() - at);
        bool last = at + length == raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<std::uint8_t>(length));
        z.push_back(static_cast<std::uint8_t>(length >> 8));
        z.push_back(static_cast<std::uint8_t>(~length));
        z.push_back(static_cast<std::uint8_t>(~length >> 8));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at), raw.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
    } while (at < raw.size());
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    png_chunks::append32(z, (b << 16) | a);
    return z;
}

}  // namespace

std::optional<std::string> encode_png(std::FILE* out, const PngPicture& picture, std::span<const PngText> texts) {
    const bool indexed = !picture.palette.empty();
    if (picture.width <= 0 || picture.height <= 0) return "a PNG needs at least one pixel";
    if (indexed && (picture.palette.size() > 256 || (picture.index_bits != 1 && picture.index_bits != 2 &&
                                                     picture.index_bits != 4 && picture.index_bits != 8)))
        return "a PNG palette holds at most 256 colours at 1, 2, 4 or 8 bits";
    std::fwrite(png_chunks::SIGNATURE.data(), 1, png_chunks::SIGNATURE.size(), out);

    std::vector<std::uint8_t> header;
    png_chunks::append32(header, static_cast<std::uint32_t>(picture.width));
    png_chunks::append32(header, static_cast<std::uint32_t>(picture.height));
    header.push_back(static_cast<std::uint8_t>(indexed ? picture.index_bits : 8));
    header.push_back(indexed ? 3 : 2);  // palette, or RGB
    header.insert(header.end(), {0, 0, 0});
    write_chunk(out, "IHDR", header);
    if (indexed) {
        std::vector<std::uint8_t> palette;
        for (const Rgb& c : picture.palette) palette.insert(palette.end(), {c.r, c.g, c.b});
        write_chunk(out, "PLTE", palette);
    }
    for (const PngText& text : texts) {
        if (text.keyword.empty() || text.keyword.size() > 79) return "a PNG text's keyword is 1 to 79 characters";
        std::vector<std::uint8_t> chunk(text.keyword.begin(), text.keyword.end());
        chunk.push_back(0);
        chunk.insert(chunk.end(), text.text.begin(), text.text.end());
        write_chunk(out, "tEXt", chunk);
    }
    // Stored blocks need the whole picture's bytes first: a printer's page
    // (3,200 x 2,400) is a few megabytes of them.
    std::vector<std::uint8_t> raw;
    for (int y = 0; y < picture.height; ++y) append_row(raw, picture.row(y), picture, indexed);
    write_chunk(out, "IDAT", stored_zlib(raw));
    write_chunk(out, "IEND", {});
    return std::nullopt;
}

}  // namespace machine
