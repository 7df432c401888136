/*
 * Turns a frame, the frame buffer or the text page into bytes and puts them in a file. Each writer
 * ends in write_whole, which hands a C stream to a callback and turns a failure into an exception
 * through fail. Raw bytes and text get there by way of write_whole_file, pixels by way of
 * encode_png.
 */
#include "machine/display/snapshots.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

#include "machine/display/cp437.h"
#include "machine/display/png_encoder.h"
#include "machine/host_files/durable_file.h"

namespace machine {

namespace {

constexpr int TEXT_ROWS = 25;
constexpr int TEXT_COLUMNS = 80;

[[noreturn]] void fail(const std::filesystem::path& file, const std::string& what);
// `write` answers what went wrong, or nothing.
using StreamWriter = std::function<std::optional<std::string>(std::FILE*)>;
void write_whole(const std::filesystem::path& file, const StreamWriter& write);

}  // namespace

void write_png(const Frame& frame, const std::filesystem::path& file) {
    // The row offsets below come from Frame's constants, so a shorter frame would be read past its
    // end.
    if (frame.pixels.size() != static_cast<std::size_t>(Frame::WIDTH) * Frame::HEIGHT)
        fail(file, "the frame is not " + std::to_string(Frame::WIDTH) + " x " + std::to_string(Frame::HEIGHT) + " pixels");
    std::vector<std::uint8_t> bytes;
    bytes.reserve(frame.pixels.size() * 3);
    for (const Rgb& p : frame.pixels) bytes.insert(bytes.end(), {p.r, p.g, p.b});
    // The empty palette selects RGB rows. The row pointers lead into `bytes`, which must stay
    // alive and unmoved until the encoder is done.
    PngPicture picture{.width = Frame::WIDTH, .height = Frame::HEIGHT, .palette = {}, .index_bits = 8,
                       .row = [&](int y) { return bytes.data() + static_cast<std::size_t>(y) * Frame::WIDTH * 3; }};

    write_whole(file, [&](std::FILE* out) { return encode_png(out, picture); });
}

void write_frame_buffer(const Memory& memory, const std::filesystem::path& file) {
    auto bytes = memory.frame_buffer();
    write_whole_file(file, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

std::string text_page_utf8(const Memory& memory) {
    auto cells = memory.frame_buffer();
    std::string text;
    // A character takes at most three bytes here, so 25 x 241 = 6,025 bytes hold the page without
    // growing.
    text.reserve(TEXT_ROWS * (TEXT_COLUMNS * 3 + 1));
    for (int row = 0; row < TEXT_ROWS; ++row) {
        // Only the first byte of a cell is its character: row 1, column 2 is read at (80 + 2) x 2
        // = 164.
        for (int column = 0; column < TEXT_COLUMNS; ++column) text += cp437_to_utf8(cells[(row * TEXT_COLUMNS + column) * 2]);
        text += '\n';
    }
    return text;
}

void write_text_page(const Memory& memory, const std::filesystem::path& file) {
    write_whole_file(file, text_page_utf8(memory));
}

void write_whole_file(const std::filesystem::path& file, std::string_view bytes) {
    write_whole(file, [&](std::FILE* out) -> std::optional<std::string> {
        // Empty input counts as written, since fwrite then gives 0, which equals the size.
        if (std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size()) return std::nullopt;
        return std::strerror(errno);
    });
}

std::string cp437_to_utf8(std::uint8_t c) {
    char32_t u = cp437_code_point(c);
    std::string out;
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        // Two bytes carry 5 and 6 bits: U+00E9 becomes C3 A9.
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        // Code page 437 lies wholly in the Basic Multilingual Plane.
        out += static_cast<char>(0xE0 | (u >> 12));
        // With three bytes the middle one takes bits 6 to 11: U+2588 becomes E2 96 88.
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
    return out;
}

namespace {

void fail(const std::filesystem::path& file, const std::string& what) {
    throw std::runtime_error("cannot write '" + file.string() + "': " + what);
}

// Written whole beside the file and put in its place (host_files/), so that
// a snapshot that fails leaves the file as it was, or none.
void write_whole(const std::filesystem::path& file, const StreamWriter& write) {
    host_files::TemporaryRecord record;
    host_files::DurableFile out(file, record);
    if (!out) fail(file, std::strerror(out.error()));
    std::optional<std::string> error;
    const bool written = out.write_stream([&](std::FILE* stream) {
        // The stream callback can answer only true or false, so the message is kept outside it.
        error = write(stream);
        return !error;
    });
    // The writer's own message goes first, being more exact than the file's error code. A failed
    // write never reaches put_in_place.
    if (error) fail(file, *error);
    if (!written || !out.put_in_place()) fail(file, std::strerror(out.error()));
}

}  // namespace

}  // namespace machine
