/*
 * Decodes a palette PNG in two layers. The outer function owns the C file, the picture and the
 * error record, and turns failure into an exception. The inner one makes the libpng calls and
 * reports failure as false, so that no exception has to cross libpng's C frames and the file is
 * closed on either outcome.
 */
#include "support/indexed_png.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "machine/display/png_errors.h"

namespace testing_support {

namespace {

// libpng reports errors by a long jump back here, so nothing that lives in
// this function may need a destructor; the picture's vectors live in the caller.
bool read(std::FILE* in, IndexedPng& picture, machine::PngError& error) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, machine::on_png_error, machine::on_png_warning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    // The jump target must be set before the first call that can fail. Any later libpng error
    // makes setjmp return again, non-zero, and the structures are freed here.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, in);
    png_read_info(png, info);
    // png_error does not return: it takes the same path as a damaged file, so the palette code
    // below sees indexed pictures only.
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE) png_error(png, "not an indexed-colour PNG");
    png_set_packing(png);  // one index a byte
    // Makes the unpacking take effect, so a row is exactly width bytes and fits its slice of the
    // indices.
    png_read_update_info(png, info);
    picture.width = static_cast<int>(png_get_image_width(png, info));
    picture.height = static_cast<int>(png_get_image_height(png, info));
    png_colorp colours = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &colours, &count);
    for (int i = 0; i < count; ++i) picture.palette.push_back({colours[i].red, colours[i].green, colours[i].blue});
    picture.indices.resize(static_cast<std::size_t>(picture.width) * picture.height);
    for (int y = 0; y < picture.height; ++y)
        png_read_row(png, picture.indices.data() + static_cast<std::size_t>(y) * picture.width, nullptr);
    // Reads the chunks after the last row, so damage there can fail the read as well.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace

IndexedPng read_indexed_png(const std::filesystem::path& file) {
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (in == nullptr) throw std::runtime_error("cannot open " + file.string());
    IndexedPng picture;
    machine::PngError error;
    bool read_whole = read(in, picture, error);
    // Closed before the result is tested, as the throw below would otherwise leave it open.
    std::fclose(in);
    if (!read_whole) throw std::runtime_error("cannot decode " + file.string() + ": " + error.message);
    return picture;
}

}  // namespace testing_support
