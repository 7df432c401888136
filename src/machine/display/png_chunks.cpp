/*
 * Builds PNG chunks at the end of a byte vector and splits a PNG file in memory back into them.
 * Both directions share one table-driven CRC, taken over type and data but not the length. Reading
 * is all or nothing: a wrong signature, a cut-off chunk or a CRC mismatch gives no chunks at all.
 */
#include "machine/display/png_chunks.h"

#include <algorithm>

namespace machine::png_chunks {

namespace {

// The CRC-32 of ISO 3309, least significant bit first, as PNG defines it.
constexpr std::array<std::uint32_t, 256> CRC_TABLE = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        // Eight shifts, one per bit of the index: 128 reaches 1 after seven, and the eighth makes
        // its entry 0xEDB88320.
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}();

std::uint32_t crc_of(std::span<const std::uint8_t> bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::uint8_t b : bytes) crc = CRC_TABLE[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

std::uint32_t read32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 | std::uint32_t{bytes[at + 2]} << 8 |
           bytes[at + 3];
}

// Type, data and CRC after the length: four bytes each for the type and the CRC.
constexpr std::size_t LENGTH_BYTES = 4, TYPE_BYTES = 4, CRC_BYTES = 4;

}  // namespace

void append32(std::vector<std::uint8_t>& to, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) to.push_back(static_cast<std::uint8_t>(value >> shift));
}

void append16(std::vector<std::uint8_t>& to, std::uint16_t value) {
    to.push_back(static_cast<std::uint8_t>(value >> 8));
    to.push_back(static_cast<std::uint8_t>(value));
}

void append_chunk(std::vector<std::uint8_t>& to, std::string_view type, std::span<const std::uint8_t> data) {
    append32(to, static_cast<std::uint32_t>(data.size()));
    // An offset, since the inserts below may reallocate `to` and would invalidate an iterator;
    // `data` must not point into `to` for the same reason.
    const std::size_t checked_from = to.size();
    to.insert(to.end(), type.begin(), type.end());
    to.insert(to.end(), data.begin(), data.end());
    append32(to, crc_of(std::span(to).subspan(checked_from)));
}

std::optional<std::vector<Chunk>> read_chunks(std::span<const std::uint8_t> file) {
    if (file.size() < SIGNATURE.size() || !std::equal(SIGNATURE.begin(), SIGNATURE.end(), file.begin())) return std::nullopt;
    std::vector<Chunk> chunks;
    std::size_t at = SIGNATURE.size();
    // The empty test guards back() on the first pass; bytes after IEND are ignored.
    while (chunks.empty() || chunks.back().type != "IEND") {
        if (file.size() - at < LENGTH_BYTES + TYPE_BYTES + CRC_BYTES) return std::nullopt;
        const std::uint32_t length = read32(file, at);
        // The check above keeps this subtraction from wrapping: with exactly 12 bytes left, only
        // length 0 passes.
        if (length > file.size() - at - LENGTH_BYTES - TYPE_BYTES - CRC_BYTES) return std::nullopt;
        const auto checked = file.subspan(at + LENGTH_BYTES, TYPE_BYTES + length);
        if (crc_of(checked) != read32(file, at + LENGTH_BYTES + TYPE_BYTES + length)) return std::nullopt;
        // The type is copied, but the data is a view into `file`, whose bytes must outlive the
        // chunks.
        chunks.push_back({std::string(checked.begin(), checked.begin() + TYPE_BYTES), checked.subspan(TYPE_BYTES)});
        at += LENGTH_BYTES + TYPE_BYTES + length + CRC_BYTES;
    }
    return chunks;
}

}  // namespace machine::png_chunks
