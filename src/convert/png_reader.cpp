/*
 * Decodes a PNG held in memory into RGB pixels laid over black, and turns picture settings into
 * text and back. decode_png looks at the signature and chunk lengths before libpng sees the bytes,
 * then runs the header and row stages, which share one libpng reader and its position in the
 * bytes. Palette and recorded settings are copied out while that reader still exists; the pixels
 * are composed after it is destroyed. A failure inside libpng comes back from a stage as false and
 * is thrown as ConvertError only once the reader is released.
 */
#include "convert/png_reader.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "convert/convert_error.h"
#include "machine/display/png_errors.h"
#include "state/editor_state.h"

namespace convert {

// The words and their order must match what settings_from_text scans for, or the settings of a
// written PNG are lost on the way back.
std::string settings_text(const Settings& settings) {
    return "palette " + std::to_string(settings.palette) + " background " + std::to_string(settings.background);
}

std::optional<Settings> settings_from_text(const std::string& text) {
    unsigned palette = 0, background = 0;
    char extra = 0;
    // The last conversion is there to fail: text after the second number makes the count 3 and is
    // refused, while trailing blanks are skipped and still give 2.
    if (std::sscanf(text.c_str(), "palette %u background %u %c", &palette, &background, &extra) != 2) return std::nullopt;
    // The range is checked before the narrowing, which would turn 257 into 1. A negative number,
    // which %u wraps to a huge one, is refused here too.
    if (palette >= chroma::PALETTE_COUNT || background >= chroma::BACKGROUND_COUNT) return std::nullopt;
    return Settings{static_cast<std::uint8_t>(palette), static_cast<std::uint8_t>(background)};
}

bool has_png_signature(std::span<const std::uint8_t> bytes) {
    // The size comes first because png_sig_cmp would read all 8 bytes.
    return bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0;
}

namespace {

struct Reading {
    std::span<const std::uint8_t> bytes;
    // Never beyond the end of bytes, so the subtraction in read_from_memory cannot wrap.
    std::size_t at = 0;
};

void read_from_memory(png_structp png, png_bytep out, png_size_t count) {
    auto* reading = static_cast<Reading*>(png_get_io_ptr(png));
    // png_error does not return, it jumps back to the setjmp of the stage that is running, so the
    // copy below is reached only with enough bytes left.
    if (reading->bytes.size() - reading->at < count) png_error(png, "the file ends before the picture does");
    std::memcpy(out, reading->bytes.data() + reading->at, count);
    reading->at += count;
}

struct Header {
    int width = 0, height = 0;
    int channels = 0;  // after the transforms: 1 (an index), 3 (RGB) or 4 (RGBA)
    bool indexed = false;
};

// libpng reports errors by a long jump back into the function that set it,
// so neither function below holds anything that needs a destructor; the
// buffers live in the caller.
bool read_header(png_structp png, png_infop info, int largest_side, Header& header) {
    // setjmp gives 0 when first called and something else when an error jumps back here. Each
    // stage sets its own, as a jump into a function that has returned is undefined.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_user_limits(png, static_cast<png_uint_32>(largest_side), static_cast<png_uint_32>(largest_side));
    png_read_info(png, info);
    // Asked before any transform is set, so this is the colour type stored in the file.
    header.indexed = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE;
    if (header.indexed) {
        png_set_packing(png);  // one index a byte
    } else {
        png_set_expand(png);  // grey below 8 bits to 8, a transparent colour to alpha
        png_set_scale_16(png);
        png_set_gray_to_rgb(png);
    }
    png_set_interlace_handling(png);
    // From here on the getters describe the rows as transformed, so grey with alpha counts 4
    // channels. decode_png sizes its buffer by that, so the transforms must all be set before this
    // call.
    png_read_update_info(png, info);
    header.width = static_cast<int>(png_get_image_width(png, info));
    header.height = static_cast<int>(png_get_image_height(png, info));
    header.channels = png_get_channels(png, info);
    return true;
}

bool read_rows(png_structp png, png_infop info, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_image(png, rows);
    // Reads the chunks that follow the pixels, so settings recorded after the image data are found
    // too.
    png_read_end(png, info);
    return true;
}

// Copies what it needs, because the pointers libpng hands out are into memory that goes with the
// reader.
void take_palette(png_structp png, png_infop info, DecodedPng& picture, std::vector<std::uint8_t>& alphas) {
    png_colorp colours = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &colours, &count);
    for (int i = 0; i < count; ++i) picture.palette.push_back({colours[i].red, colours[i].green, colours[i].blue});
    // One entry for each value a byte can hold, opaque at first, as the transparency chunk may
    // list fewer entries than the palette has.
    alphas.assign(256, 255);
    png_bytep transparency = nullptr;
    int transparent = 0;
    if (png_get_tRNS(png, info, &transparency, &transparent, nullptr) != 0 && transparency != nullptr)
        for (int i = 0; i < transparent && i < 256; ++i) alphas[i] = transparency[i];
}

void take_recorded_settings(png_structp png, png_infop info, DecodedPng& picture) {
    png_textp texts = nullptr;
    int count = 0;
    png_get_text(png, info, &texts, &count);
    // If several chunks carry the keyword the last one decides, even when its text cannot be
    // parsed and leaves no settings.
    for (int i = 0; i < count; ++i)
        if (std::strcmp(texts[i].key, SETTINGS_KEYWORD) == 0 && texts[i].text != nullptr)
            picture.recorded = settings_from_text(texts[i].text);
}

// What libpng would take on trust from the chunks' headers, looked at first.
// libpng refuses a side above its user limit only as "Invalid IHDR data",
// after a warning that names the limit. And it takes the memory for a text
// chunk whole, as much as its length says, before reading it: a file of a
// few hundred bytes could have it claim gigabytes. A chunk cannot be longer
// than what is left of the file.
void check_chunks(std::span<const std::uint8_t> bytes, int largest_side) {
    constexpr std::size_t SIGNATURE = 8, LENGTH = 4, TYPE = 4, CHECKSUM = 4, WIDTH_AT = 16, HEIGHT_AT = 20;
    // Reads a big-endian number: bytes 0, 0, 1, 64 give 320. The caller must know that four bytes
    // are there.
    auto word = [&](std::size_t at) {
        return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 | std::uint32_t{bytes[at + 2]} << 8 |
               std::uint32_t{bytes[at + 3]};
    };
    // The comparison is unsigned, so a side with its top bit set counts as huge and not as
    // negative.
    if (bytes.size() >= HEIGHT_AT + 4 && std::memcmp(bytes.data() + SIGNATURE + LENGTH, "IHDR", TYPE) == 0 &&
        std::max(word(WIDTH_AT), word(HEIGHT_AT)) > static_cast<std::uint32_t>(largest_side))
        throw ConvertError("a PNG larger than " + std::to_string(largest_side) + " pixels a side");
    // Each step moves on by at least 12 bytes, so the walk ends. Running out of chunks before IEND
    // is no error here; libpng meets the missing end itself.
    for (std::size_t at = SIGNATURE; at + LENGTH + TYPE <= bytes.size();) {
        const std::uint32_t length = word(at);
        // The loop's condition keeps this subtraction from wrapping. Only the chunk's data is
        // measured, not its checksum, so the next position may pass the end, which stops the loop.
        if (length > bytes.size() - at - LENGTH - TYPE)
            throw ConvertError("a damaged or cut-short PNG: a chunk longer than the file");
        if (std::memcmp(bytes.data() + at + LENGTH, "IEND", TYPE) == 0) return;
        at += LENGTH + TYPE + length + CHECKSUM;
    }
}

}  // namespace

DecodedPng decode_png(std::span<const std::uint8_t> bytes, int largest_side) {
    // A caller can lower the limit but not raise it, and it stays positive for the casts to
    // unsigned.
    largest_side = std::clamp(largest_side, 1, LARGEST_PNG_SIDE);
    if (!has_png_signature(bytes)) throw ConvertError("not a PNG: it does not begin with PNG's signature");
    check_chunks(bytes, largest_side);
    // libpng keeps pointers to this and to the error below, so both must live until the reader is
    // destroyed.
    Reading reading{bytes};
    machine::PngError error;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, machine::on_png_error, machine::on_png_warning);
    png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        throw ConvertError("out of memory for the PNG decoder");
    }
    png_set_read_fn(png, &reading, read_from_memory);

    Header header;
    std::vector<std::uint8_t> buffer;
    std::vector<png_bytep> rows;
    bool whole = read_header(png, info, largest_side, header);
    if (whole) {
        // The transforms leave one byte a channel and the rows have no padding. The largest RGBA
        // picture takes 8,192 x 4 = 32,768 bytes a row, 256 MiB in all.
        const std::size_t row_bytes = static_cast<std::size_t>(header.width) * header.channels;
        buffer.resize(row_bytes * header.height);
        // The pointers are into the buffer, so it must not be resized after this.
        for (int y = 0; y < header.height; ++y) rows.push_back(buffer.data() + row_bytes * y);
        whole = read_rows(png, info, rows.data());
    }
    DecodedPng picture;
    std::vector<std::uint8_t> alphas;
    if (whole) {
        picture.width = header.width;
        picture.height = header.height;
        if (header.indexed) take_palette(png, info, picture, alphas);
        take_recorded_settings(png, info, picture);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    // Thrown only after the destroy above, which an earlier throw would skip.
    if (!whole) throw ConvertError(std::string("a damaged or cut-short PNG: ") + error.message);

    const std::size_t count = static_cast<std::size_t>(picture.width) * picture.height;
    picture.pixels.resize(count);
    if (header.indexed) {
        // With one channel the buffer is already one index a pixel, so it is moved and not copied.
        picture.indices = std::move(buffer);
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint8_t index = picture.indices[i];
            // A 2-bit PNG with a palette of 3 colours can still hold index 3, so each index is
            // checked before the lookup.
            if (index >= picture.palette.size()) throw ConvertError("a damaged PNG: a pixel's index is beyond its palette");
            const machine::Rgb c = picture.palette[index];
            const std::uint8_t rgb[3] = {c.r, c.g, c.b};
            picture.pixels[i] = over_black(rgb, alphas[index]);
        }
    } else {
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint8_t* p = buffer.data() + i * header.channels;
            picture.pixels[i] = over_black(p, header.channels == 4 ? p[3] : 255);
        }
    }
    return picture;
}

}  // namespace convert
