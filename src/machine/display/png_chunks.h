#pragma once
// PNG's chunks as bytes: each a length, a four-letter type, its data and the
// CRC-32 of type and data, numbers big-endian, after the file's eight-byte
// signature. The stored-deflate encoder writes its files with them; the
// animated PNG writer reads the chunks of the frames the encoders made and
// writes its own around them.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace machine::png_chunks {

inline constexpr std::array<std::uint8_t, 8> SIGNATURE = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// A chunk of a file held in memory.
struct Chunk {
    std::string type;
    std::span<const std::uint8_t> data;
};

// The chunk whole, as a file holds it: its length, `type` (four letters), the data and their CRC.
void append_chunk(std::vector<std::uint8_t>& to, std::string_view type, std::span<const std::uint8_t> data);

// A number as PNG writes it: big-endian.
void append32(std::vector<std::uint8_t>& to, std::uint32_t value);
void append16(std::vector<std::uint8_t>& to, std::uint16_t value);

// The chunks of a whole PNG file, signature first, each with its CRC checked,
// up to its IEND; nothing when the bytes are not that.
std::optional<std::vector<Chunk>> read_chunks(std::span<const std::uint8_t> file);

}  // namespace machine::png_chunks
