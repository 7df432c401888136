#include "machine/display/png_encoder.h"

#include <png.h>

#include <csetjmp>
#include <vector>

#include "machine/display/png_errors.h"

namespace machine {

namespace {

// libpng reports errors by a long jump back here, so nothing that lives in
// this function may need a destructor.
bool encode(std::FILE* out, const PngPicture& picture, const png_color* palette, int palette_size, png_text* text,
            int text_count, PngError& error) {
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
    bool indexed = palette_size > 0;
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height),
                 indexed ? picture.index_bits : 8, indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (indexed) png_set_PLTE(png, info, palette, palette_size);
    if (text_count > 0) png_set_text(png, info, text, text_count);
    png_write_info(png, info);
    // The rows hold a byte an index; libpng packs them to the file's depth.
    if (indexed && picture.index_bits < 8) png_set_packing(png);
    for (int y = 0; y < picture.height; ++y) png_write_row(png, picture.row(y));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

std::optional<std::string> encode_png(std::FILE* out, const PngPicture& picture, std::span<const PngText> texts) {
    std::vector<png_color> palette;
    for (const Rgb& c : picture.palette) palette.push_back({c.r, c.g, c.b});
    // libpng takes the texts' characters through pointers it does not write through.
    std::vector<png_text> text;
    for (const PngText& t : texts) {
        png_text entry{};
        entry.compression = PNG_TEXT_COMPRESSION_NONE;
        entry.key = const_cast<char*>(t.keyword.c_str());
        entry.text = const_cast<char*>(t.text.c_str());
        entry.text_length = t.text.size();
        text.push_back(entry);
    }
    PngError error;
    if (encode(out, picture, palette.data(), static_cast<int>(palette.size()), text.data(), static_cast<int>(text.size()),
               error))
        return std::nullopt;
    return error.message[0] ? error.message : "the PNG encoder failed";
}

}  // namespace machine
