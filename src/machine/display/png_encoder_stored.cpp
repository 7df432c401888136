// The web build's PNG encoder: the same files as the desktop's, but with the
// picture's bytes in stored (uncompressed) deflate blocks, since there is no
// libpng to link there. Every PNG reader reads them; a 640 x 200 screenshot is
// about 380 KB instead of a few.

#include <array>
#include <vector>

#include "machine/display/png_encoder.h"

namespace machine {

namespace {

std::array<std::uint32_t, 256> crc_table() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

class ChunkWriter {
public:
    explicit ChunkWriter(std::FILE* out) : out_(out) {}

    void chunk(const char type[4], const std::vector<std::uint8_t>& data) {
        put32(static_cast<std::uint32_t>(data.size()));
        std::uint32_t crc = 0xFFFFFFFFu;
        for (int i = 0; i < 4; ++i) crc = update(crc, static_cast<std::uint8_t>(type[i]));
        for (std::uint8_t b : data) crc = update(crc, b);
        std::fwrite(type, 1, 4, out_);
        if (!data.empty()) std::fwrite(data.data(), 1, data.size(), out_);
        put32(crc ^ 0xFFFFFFFFu);
    }

private:
    std::uint32_t update(std::uint32_t crc, std::uint8_t b) const { return table_[(crc ^ b) & 0xFF] ^ (crc >> 8); }
    void put32(std::uint32_t v) {
        const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                                       static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
        std::fwrite(bytes, 1, 4, out_);
    }

    std::FILE* out_;
    std::array<std::uint32_t, 256> table_ = crc_table();
};

void put32(std::vector<std::uint8_t>& to, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) to.push_back(static_cast<std::uint8_t>(v >> shift));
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
    put32(z, (b << 16) | a);
    return z;
}

}  // namespace

std::optional<std::string> encode_png(std::FILE* out, const PngPicture& picture, std::span<const PngText> texts) {
    const bool indexed = !picture.palette.empty();
    if (picture.width <= 0 || picture.height <= 0) return "a PNG needs at least one pixel";
    if (indexed && (picture.palette.size() > 256 || (picture.index_bits != 1 && picture.index_bits != 2 &&
                                                     picture.index_bits != 4 && picture.index_bits != 8)))
        return "a PNG palette holds at most 256 colours at 1, 2, 4 or 8 bits";
    static constexpr std::uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::fwrite(SIGNATURE, 1, sizeof SIGNATURE, out);
    ChunkWriter writer(out);

    std::vector<std::uint8_t> header;
    put32(header, static_cast<std::uint32_t>(picture.width));
    put32(header, static_cast<std::uint32_t>(picture.height));
    header.push_back(static_cast<std::uint8_t>(indexed ? picture.index_bits : 8));
    header.push_back(indexed ? 3 : 2);  // palette, or RGB
    header.insert(header.end(), {0, 0, 0});
    writer.chunk("IHDR", header);
    if (indexed) {
        std::vector<std::uint8_t> palette;
        for (const Rgb& c : picture.palette) palette.insert(palette.end(), {c.r, c.g, c.b});
        writer.chunk("PLTE", palette);
    }
    for (const PngText& text : texts) {
        if (text.keyword.empty() || text.keyword.size() > 79) return "a PNG text's keyword is 1 to 79 characters";
        std::vector<std::uint8_t> chunk(text.keyword.begin(), text.keyword.end());
        chunk.push_back(0);
        chunk.insert(chunk.end(), text.text.begin(), text.text.end());
        writer.chunk("tEXt", chunk);
    }
    // Stored blocks need the whole picture's bytes first: a printer's page
    // (3,200 x 2,400) is a few megabytes of them.
    std::vector<std::uint8_t> raw;
    for (int y = 0; y < picture.height; ++y) append_row(raw, picture.row(y), picture, indexed);
    writer.chunk("IDAT", stored_zlib(raw));
    writer.chunk("IEND", {});
    return std::nullopt;
}

}  // namespace machine
