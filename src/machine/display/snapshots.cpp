#include "machine/display/snapshots.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "machine/display/cp437.h"

namespace machine {

namespace {

constexpr int TEXT_ROWS = 25;
constexpr int TEXT_COLUMNS = 80;

struct PngError {
    char message[256] = "";
};

bool encode_png(std::FILE* out, png_bytep* rows, PngError& error);
[[noreturn]] void fail(const std::filesystem::path& file, const std::string& what);
void write_bytes(const std::filesystem::path& file, const char* data, std::size_t count);

}  // namespace

void write_png(const Frame& frame, const std::filesystem::path& file) {
    if (frame.pixels.size() != static_cast<std::size_t>(Frame::WIDTH) * Frame::HEIGHT)
        fail(file, "the frame is not " + std::to_string(Frame::WIDTH) + " x " + std::to_string(Frame::HEIGHT) + " pixels");
    std::vector<png_byte> bytes;
    bytes.reserve(frame.pixels.size() * 3);
    for (const Rgb& p : frame.pixels) bytes.insert(bytes.end(), {p.r, p.g, p.b});
    std::vector<png_bytep> rows(Frame::HEIGHT);
    for (int y = 0; y < Frame::HEIGHT; ++y) rows[y] = bytes.data() + static_cast<std::size_t>(y) * Frame::WIDTH * 3;

    std::FILE* out = std::fopen(file.string().c_str(), "wb");
    if (out == nullptr) fail(file, std::strerror(errno));
    PngError error;
    bool encoded = encode_png(out, rows.data(), error);
    bool written = !std::ferror(out);
    bool closed = std::fclose(out) == 0;
    if (!encoded) fail(file, error.message[0] ? error.message : "the PNG encoder failed");
    if (!written || !closed) fail(file, "the data could not be written");
}

void write_frame_buffer(const Memory& memory, const std::filesystem::path& file) {
    auto bytes = memory.frame_buffer();
    write_bytes(file, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::string text_page_utf8(const Memory& memory) {
    auto cells = memory.frame_buffer();
    std::string text;
    text.reserve(TEXT_ROWS * (TEXT_COLUMNS * 3 + 1));
    for (int row = 0; row < TEXT_ROWS; ++row) {
        for (int column = 0; column < TEXT_COLUMNS; ++column) text += cp437_to_utf8(cells[(row * TEXT_COLUMNS + column) * 2]);
        text += '\n';
    }
    return text;
}

void write_text_page(const Memory& memory, const std::filesystem::path& file) {
    std::string text = text_page_utf8(memory);
    write_bytes(file, text.data(), text.size());
}

std::string cp437_to_utf8(std::uint8_t c) {
    char32_t u = cp437_code_point(c);
    std::string out;
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        // Code page 437 lies wholly in the Basic Multilingual Plane.
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
    return out;
}

namespace {

void on_png_error(png_structp png, png_const_charp message) {
    auto* error = static_cast<PngError*>(png_get_error_ptr(png));
    std::snprintf(error->message, sizeof error->message, "%s", message);
    png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

// libpng reports errors by a long jump back here, so nothing in this function
// may need a destructor.
bool encode_png(std::FILE* out, png_bytep* rows, PngError& error) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, on_png_error, on_png_warning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, Frame::WIDTH, Frame::HEIGHT, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

void fail(const std::filesystem::path& file, const std::string& what) {
    throw std::runtime_error("cannot write '" + file.string() + "': " + what);
}

void write_bytes(const std::filesystem::path& file, const char* data, std::size_t count) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) fail(file, "the file could not be created");
    out.write(data, static_cast<std::streamsize>(count));
    out.close();
    if (!out) fail(file, "the data could not be written");
}

}  // namespace

}  // namespace machine
