#include "frontend/web/web_pictures.h"

#include <emscripten.h>

#include <algorithm>
#include <exception>
#include <iostream>

#include "convert/convert_error.h"
#include "convert/quantise.h"
#include "formats/file_bytes.h"

namespace frontend::web_pictures {

std::vector<std::uint8_t> picture_of_image(std::span<const std::uint8_t> rgba, int width, int height, bool dither) {
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4)
        throw convert::ConvertError("an image of no pixels");
    convert::DecodedPng image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = convert::over_black(&rgba[4 * i], rgba[4 * i + 3]);
    convert::QuantiseChoices choices;
    choices.best = true;
    choices.fit = true;
    choices.dither = dither;
    return convert::picture_file_of(image, choices);
}

bool is_picture_file(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= chroma::bsave::HEADER.size() &&
           std::equal(chroma::bsave::HEADER.begin(), chroma::bsave::HEADER.end(), bytes.begin());
}

}  // namespace frontend::web_pictures

// The page's way in (page/files.js), in the memory the page took from the
// run's heap: the image's pixels at `rgba`, the picture written to `picture`,
// which has room for `room` bytes. Returns the picture's length, or 0 when no
// picture could be made (the reason on standard error).
extern "C" EMSCRIPTEN_KEEPALIVE int chroma_picture_of_image(const std::uint8_t* rgba, int width, int height, int dither,
                                                            std::uint8_t* picture, int room) {
    try {
        std::size_t pixels = width > 0 && height > 0 ? static_cast<std::size_t>(width) * height : 0;
        auto bytes = frontend::web_pictures::picture_of_image({rgba, pixels * 4}, width, height, dither != 0);
        if (bytes.size() > static_cast<std::size_t>(std::max(room, 0))) return 0;
        std::copy(bytes.begin(), bytes.end(), picture);
        return static_cast<int>(bytes.size());
    } catch (const std::exception& e) {
        std::cerr << "chromatoscribe: no picture of the image: " << e.what() << '\n';
        return 0;
    }
}

extern "C" EMSCRIPTEN_KEEPALIVE int chroma_is_picture_file(const std::uint8_t* bytes, int size) {
    return frontend::web_pictures::is_picture_file({bytes, static_cast<std::size_t>(std::max(size, 0))}) ? 1 : 0;
}
