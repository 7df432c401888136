/*
 * Decodes a PNG through libpng's simplified API in two steps: the header comes first, so that the
 * pixel buffer can be sized before the rows are decoded into it.
 */
#include "support/rgb_png.h"

#include <png.h>

#include <stdexcept>
#include <string>

namespace testing_support {

RgbImage read_png(const std::filesystem::path& file) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str()))
        throw std::runtime_error("cannot read " + file.string() + ": " + image.message);
    image.format = PNG_FORMAT_RGB;
    RgbImage pixels;
    pixels.width = static_cast<int>(image.width);
    pixels.height = static_cast<int>(image.height);
    // Counted from the format set above, three bytes a pixel: 320 x 200 takes 192000.
    pixels.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.rgb.data(), 0, nullptr))
        throw std::runtime_error("cannot decode " + file.string() + ": " + image.message);
    return pixels;
}

}  // namespace testing_support
