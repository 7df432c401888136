/*
 * Turns functions of x and y into picture files and PNGs, runs the converter on them and reads
 * back what it wrote. Points travel as two-bit codes: packing and unpacking go through the same
 * byte and shift calculation, so a mistake there would shift both sides alike. PNG samples are
 * first laid out as rows in memory and then encoded by libpng, whose errors come back as a failed
 * result and leave here as exceptions. The converter runs either inside this process, with its
 * streams captured, or as a forked program whose output passes through two files in the given
 * folder.
 */
#include "convert_files.h"

#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "convert/converter.h"

namespace convert_test {

// Row y has runs of 1 + y % 5 points, so 1 to 5, and the starting code moves on by one every seven
// rows. Row 7 has runs of three starting at code 1: 1 1 1 2 2 2.
std::uint8_t sample_code(int x, int y) { return static_cast<std::uint8_t>(((x / (1 + y % 5)) + y / 7) % 4); }

namespace {
// Even rows fill the first bank and odd rows the one 0x2000 bytes on, 80 bytes a row and four
// points a byte. Point (5, 3) is in byte 8192 + 80 + 1 = 8273; the last point, (319, 199), is in
// byte 16,191, the end of the image.
std::size_t byte_of(int x, int y) { return static_cast<std::size_t>((y % 2) * 0x2000 + (y / 2) * 80 + x / 4); }
// The leftmost of a byte's four points has the top two bits: x % 4 = 0 shifts by 6, 3 by 0.
int shift_of(int x) { return 6 - 2 * (x % 4); }
}  // namespace

Bytes picture_image(const std::function<std::uint8_t(int x, int y)>& code) {
    Bytes image(IMAGE_BYTES, 0);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) image[byte_of(x, y)] |= static_cast<std::uint8_t>((code(x, y) & 3) << shift_of(x));
    return image;
}

Bytes picture_file(const Bytes& image, std::uint8_t background, std::uint8_t palette) {
    constexpr std::array<std::uint8_t, 7> HEADER{0xFD, 0x00, 0xB8, 0x00, 0x00, 0x40, 0x3F};
    Bytes file(PICTURE_FILE_BYTES, 0);
    std::copy(HEADER.begin(), HEADER.end(), file.begin());
    std::copy(image.begin(), image.end(), file.begin() + HEADER.size());
    // Offsets 8000 and 8001 lie in the gap between the last even row, ending at 7999, and the
    // first odd row at 8192, so the settings overwrite no point.
    file[HEADER.size() + 0x1F40] = background;
    file[HEADER.size() + 0x1F41] = palette;
    return file;
}

// Takes the image alone: a caller holding a whole file must drop its 7-byte header first.
std::uint8_t code_in_image(const Bytes& image, int x, int y) {
    return static_cast<std::uint8_t>((image[byte_of(x, y)] >> shift_of(x)) & 3);
}

machine::Rgb colour_of_code(std::uint8_t palette, std::uint8_t background, std::uint8_t code, int half) {
    const auto& c = machine::CGA_COLOURS;
    // The left device pixel is the code's high bit and the right its low bit, so code 2 is white
    // then black. The background plays no part here.
    if (palette == 2) return ((code >> (1 - half)) & 1) ? c[15] : c[0];
    // Must come before the table lookup, where code 0 would index -1.
    if (code == 0) return c[background];
    constexpr int PALETTE_0[] = {10, 12, 14}, PALETTE_1[] = {11, 13, 15};
    return c[(palette == 0 ? PALETTE_0 : PALETTE_1)[code - 1]];
}

void write_bytes(const fs::path& file, const Bytes& bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes read_bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

namespace {

int channels_of(int colour_type) {
    switch (colour_type) {
        case PNG_COLOR_TYPE_GRAY: return 1;
        case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
        case PNG_COLOR_TYPE_RGB: return 3;
        default: return 4;
    }
}

// libpng's errors jump back here; the rows live in the caller.
bool encode(std::FILE* out, const PngLayout& layout, png_bytepp rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Set before the calls that write, since libpng reports their errors by jumping here. The jump
    // runs no destructors, so this function holds only plain pointers.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, layout.width, layout.height, layout.bit_depth, layout.colour_type,
                 layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    if (layout.bit_depth == 16) png_set_swap(png);  // the rows hold 16-bit samples in the machine's order
    // Takes the rows all at once because Adam7 goes over the image in several passes, which this
    // call makes itself.
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

void write_png(const fs::path& file, const PngLayout& layout) {
    const int channels = channels_of(layout.colour_type);
    const int sample_bytes = layout.bit_depth == 16 ? 2 : 1;
    const std::size_t row_bytes = static_cast<std::size_t>(layout.width) * channels * sample_bytes;
    // Sized once and never grown, so the row pointers taken below stay valid until the encoding is
    // done.
    std::vector<std::uint8_t> buffer(row_bytes * layout.height);
    std::vector<png_bytep> rows;
    for (int y = 0; y < layout.height; ++y) {
        std::uint8_t* row = buffer.data() + row_bytes * y;
        rows.push_back(row);
        for (int x = 0; x < layout.width; ++x) {
            const std::array<int, 4> s = layout.sample(x, y);
            for (int c = 0; c < channels; ++c) {
                std::uint8_t* at = row + (static_cast<std::size_t>(x) * channels + c) * sample_bytes;
                if (sample_bytes == 2) {
                    const auto value = static_cast<std::uint16_t>(s[c]);
                    std::copy_n(reinterpret_cast<const std::uint8_t*>(&value), 2, at);
                } else {
                    *at = static_cast<std::uint8_t>(s[c]);
                }
            }
        }
    }
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (out == nullptr) throw std::runtime_error("cannot write " + file.string());
    // The file is closed before the result is looked at, so a failed encoding leaves no open
    // handle behind the exception.
    const bool encoded = encode(out, layout, rows.data());
    std::fclose(out);
    if (!encoded) throw std::runtime_error("cannot encode " + file.string());
}

void write_rgb_png(const fs::path& file, int width, int height, const std::function<machine::Rgb(int x, int y)>& colour) {
    write_png(file, {width, height, PNG_COLOR_TYPE_RGB, 8, false, [&](int x, int y) {
                         const machine::Rgb c = colour(x, y);
                         // The fourth value is filler: an RGB layout has three channels, so it is
                         // not copied.
                         return std::array<int, 4>{c.r, c.g, c.b, 0};
                     }});
}

Outcome convert(const std::vector<std::string>& arguments) {
    std::ostringstream out, errors;
    Outcome run;
    run.status = convert::run_converter(arguments, out, errors);
    run.out = out.str();
    run.errors = errors.str();
    return run;
}

Outcome run_program(const std::vector<std::string>& arguments, const fs::path& folder) {
    const fs::path out_file = folder / "stdout.txt", error_file = folder / "stderr.txt";
    const pid_t child = ::fork();
    if (child == 0) {
        std::FILE* out = std::freopen(out_file.c_str(), "w", stdout);
        std::FILE* errors = std::freopen(error_file.c_str(), "w", stderr);
        // Leaves by _exit so that the child does not flush the test process's inherited buffers or
        // run its exit handlers.
        if (out == nullptr || errors == nullptr) ::_exit(127);
        std::vector<char*> argv{const_cast<char*>(CONVERT_BINARY)};
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(CONVERT_BINARY, argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    Outcome run;
    // A program ended by a signal gives -1, which no exit status can equal.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const Bytes out = read_bytes(out_file), errors = read_bytes(error_file);
    run.out.assign(out.begin(), out.end());
    run.errors.assign(errors.begin(), errors.end());
    // Removed so that a test listing the folder finds only what the program left.
    fs::remove(out_file);
    fs::remove(error_file);
    return run;
}

}  // namespace convert_test
