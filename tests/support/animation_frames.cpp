/*
 * Turns an animation into a list of complete canvases with their durations. Both readers keep one
 * running canvas, paint each frame's rectangle onto it and store a copy, so a frame carries over
 * what earlier ones left. The GIF is loaded whole and walked image by image; the PNG is first
 * split into checked chunks, whose compressed data is gathered per frame and decoded once the next
 * frame or the end is reached. What a check rejects ends in refuse, which throws, so no partial
 * result is returned.
 */
#include "support/animation_frames.h"

#include <gif_lib.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>

namespace testing_support {

namespace {

[[noreturn]] void refuse(const std::filesystem::path& file, const std::string& why) {
    throw std::runtime_error(file.string() + ": " + why);
}

// --- GIF ---

bool loops_for_ever(const SavedImage& image) {
    // An application extension is stored as a name block followed by its data block, so the blocks
    // are looked at in pairs. The data is a 1 and then the loop count, low byte first: 1, 0, 0
    // loops for ever, while 1, 5, 0 does not. Without such a pair the answer is false.
    for (int i = 0; i + 1 < image.ExtensionBlockCount; ++i) {
        const ExtensionBlock& name = image.ExtensionBlocks[i];
        const ExtensionBlock& data = image.ExtensionBlocks[i + 1];
        if (name.Function == APPLICATION_EXT_FUNC_CODE && name.ByteCount == 11 &&
            std::memcmp(name.Bytes, "NETSCAPE2.0", 11) == 0 && data.ByteCount == 3 && data.Bytes[0] == 1)
            return data.Bytes[1] == 0 && data.Bytes[2] == 0;
    }
    return false;
}

// --- animated PNG ---

std::uint32_t read32(const std::uint8_t* at) {
    return std::uint32_t{at[0]} << 24 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[2]} << 8 | at[3];
}

void put32(std::vector<std::uint8_t>& to, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) to.push_back(static_cast<std::uint8_t>(v >> shift));
}

// The CRC covers the type and the data but not the length, hence the joined copy. An empty chunk
// such as IEND is a length of 0, its four letters and their CRC.
void put_chunk(std::vector<std::uint8_t>& to, const std::string& type, const std::vector<std::uint8_t>& data) {
    put32(to, static_cast<std::uint32_t>(data.size()));
    std::vector<std::uint8_t> checked(type.begin(), type.end());
    checked.insert(checked.end(), data.begin(), data.end());
    to.insert(to.end(), checked.begin(), checked.end());
    put32(to, static_cast<std::uint32_t>(crc32(0, checked.data(), static_cast<uInt>(checked.size()))));
}

struct Chunk {
    std::string type;
    std::vector<std::uint8_t> data;
};

std::vector<Chunk> chunks_of(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    static const std::uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() < 8 || std::memcmp(bytes.data(), SIGNATURE, 8) != 0) refuse(file, "no PNG signature");
    std::vector<Chunk> chunks;
    for (std::size_t at = 8; chunks.empty() || chunks.back().type != "IEND";) {
        // Twelve bytes are the least a chunk takes: length, type and CRC. The length is compared
        // with what remains, not added to the position, so a huge value cannot overflow the test;
        // the position never passes the end, so the difference cannot wrap either.
        if (bytes.size() - at < 12) refuse(file, "cut short before IEND");
        const std::uint32_t length = read32(&bytes[at]);
        if (length > bytes.size() - at - 12) refuse(file, "a chunk runs past the end");
        // From here the layout is type, data, CRC. An IHDR of 13 bytes at position 8 has its type
        // at 12, its data from 16 to 28 and its CRC at 29, and the next chunk starts at 33.
        const std::uint8_t* checked = &bytes[at + 4];
        if (crc32(0, checked, length + 4) != read32(checked + 4 + length)) refuse(file, "a chunk's CRC is wrong");
        chunks.push_back({std::string(checked, checked + 4), {checked + 4, checked + 4 + length}});
        at += 12 + length;
    }
    return chunks;
}

struct FrameControl {
    std::uint32_t width, height, x, y;
    double seconds;
    std::uint8_t dispose, blend;
};

FrameControl frame_control(const std::filesystem::path& file, const Chunk& chunk) {
    if (chunk.data.size() != 26) refuse(file, "an fcTL is not 26 bytes");
    const std::uint8_t* d = chunk.data.data();
    // The delay is a fraction of a second, and a denominator of 0 stands for 100: 5 over 0 is 0.05
    // seconds.
    const unsigned numerator = d[20] << 8 | d[21], denominator = d[22] << 8 | d[23];
    return {read32(d + 4), read32(d + 8), read32(d + 12), read32(d + 16),
            numerator / static_cast<double>(denominator == 0 ? 100 : denominator), d[24], d[25]};
}

// The frame's compressed pixels as a PNG of their own, decoded to RGB.
RgbImage decode_frame(const std::filesystem::path& file, const Chunk& header, const std::vector<Chunk>& palette,
                      const FrameControl& control, const std::vector<std::uint8_t>& image_data) {
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The file's header is kept but for its first eight bytes, width and height, which become the
    // frame's own. Bit depth, colour type and interlacing must stay, because the compressed data
    // was written with them.
    std::vector<std::uint8_t> own_header = header.data;
    std::vector<std::uint8_t> size;
    put32(size, control.width);
    put32(size, control.height);
    std::copy(size.begin(), size.end(), own_header.begin());
    put_chunk(png, "IHDR", own_header);
    for (const Chunk& chunk : palette) put_chunk(png, chunk.type, chunk.data);
    put_chunk(png, "IDAT", image_data);
    put_chunk(png, "IEND", {});
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) refuse(file, std::string("a frame: ") + image.message);
    image.format = PNG_FORMAT_RGB;
    RgbImage pixels{static_cast<int>(image.width), static_cast<int>(image.height), std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
    if (!png_image_finish_read(&image, nullptr, pixels.rgb.data(), 0, nullptr)) refuse(file, std::string("a frame: ") + image.message);
    return pixels;
}

}  // namespace

std::uint32_t pixel_of(const RgbImage& image, int x, int y) {
    // Rows are packed, three bytes a pixel: with a width of 320, the point (2, 1) begins at (320 +
    // 2) * 3 = 966. The caller must keep x and y within the image.
    const std::uint8_t* p = &image.rgb[(static_cast<std::size_t>(y) * image.width + x) * 3];
    return std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
}

AnimationFrames read_gif_frames(const std::filesystem::path& file) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(file.c_str(), &error);
    if (gif == nullptr) refuse(file, GifErrorString(error));
    if (DGifSlurp(gif) == GIF_ERROR) {
        // The text is fetched before the close frees gif, and the close has to come before refuse
        // throws.
        const std::string why = GifErrorString(gif->Error);
        DGifCloseFile(gif, &error);
        refuse(file, why);
    }
    AnimationFrames out;
    out.width = gif->SWidth;
    out.height = gif->SHeight;
    RgbImage canvas{out.width, out.height, std::vector<std::uint8_t>(static_cast<std::size_t>(out.width) * out.height * 3)};
    // A fault found in the loop is noted here, not thrown, so that the file is closed before
    // refuse is called; a noted fault also ends the loop.
    std::string problem;
    for (int i = 0; i < gif->ImageCount && problem.empty(); ++i) {
        const SavedImage& image = gif->SavedImages[i];
        if (i == 0) out.loops_for_ever = loops_for_ever(image);
        GraphicsControlBlock control{};
        // A frame without a graphics control block keeps these defaults: no index is transparent,
        // the delay is 0 and the disposal unspecified.
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        DGifSavedExtensionToGCB(gif, i, &control);
        if (control.DisposalMode != DISPOSE_DO_NOT && control.DisposalMode != DISPOSAL_UNSPECIFIED)
            problem = "a frame is disposed of in a way this reader does not follow";
        const ColorMapObject* colours = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
        const GifImageDesc& place = image.ImageDesc;
        if (colours == nullptr || place.Left + place.Width > out.width || place.Top + place.Height > out.height)
            problem = "a frame without colours, or outside the canvas";
        for (int y = 0; y < place.Height && problem.empty(); ++y)
            for (int x = 0; x < place.Width; ++x) {
                const int index = image.RasterBits[y * place.Width + x];
                if (index == control.TransparentColor) continue;
                if (index >= colours->ColorCount) problem = "an index past the colour table";
                // The row is finished even after a bad index, so the lookup is held within the
                // table.
                const GifColorType c = colours->Colors[std::min(index, colours->ColorCount - 1)];
                std::uint8_t* p = &canvas.rgb[(static_cast<std::size_t>(place.Top + y) * out.width + place.Left + x) * 3];
                p[0] = c.Red;
                p[1] = c.Green;
                p[2] = c.Blue;
            }
        out.frames.push_back({canvas, control.DelayTime / 100.0});
    }
    DGifCloseFile(gif, &error);
    if (!problem.empty()) refuse(file, problem);
    return out;
}

AnimationFrames read_apng_frames(const std::filesystem::path& file) {
    const std::vector<Chunk> chunks = chunks_of(file);
    if (chunks.front().type != "IHDR" || chunks.front().data.size() != 13) refuse(file, "no IHDR first");
    const Chunk& header = chunks.front();
    AnimationFrames out;
    out.width = static_cast<int>(read32(header.data.data()));
    out.height = static_cast<int>(read32(header.data.data() + 4));
    std::vector<Chunk> palette;
    // One sequence runs through the fcTL and fdAT chunks together: fcTL 0, IDAT, fcTL 1, fdAT 2,
    // fcTL 3. An IDAT carries no number.
    std::uint32_t frame_count = 0, sequence = 0;
    bool counted = false, image_seen = false;
    std::optional<FrameControl> control;
    std::vector<std::uint8_t> data;
    RgbImage canvas{out.width, out.height, std::vector<std::uint8_t>(static_cast<std::size_t>(out.width) * out.height * 3)};
    // Finishes the frame being gathered, if control holds one. With blend and dispose both 0 the
    // pixels simply replace the rectangle and stay, so a copy row by row is enough. Control and
    // data are emptied at the end, or the next frame's bytes would be added to this one's.
    auto lay_frame = [&] {
        if (!control) return;
        const RgbImage pixels = decode_frame(file, header, palette, *control, data);
        if (control->blend != 0 || control->dispose != 0) refuse(file, "a frame blended or disposed of in a way this reader does not follow");
        for (std::uint32_t y = 0; y < control->height; ++y)
            std::memcpy(&canvas.rgb[((control->y + y) * out.width + control->x) * 3], &pixels.rgb[y * control->width * 3],
                        control->width * 3);
        out.frames.push_back({canvas, control->seconds});
        control.reset();
        data.clear();
    };
    for (const Chunk& chunk : chunks) {
        if (chunk.type == "PLTE" || chunk.type == "tRNS") palette.push_back(chunk);
        if (chunk.type == "acTL") {
            if (chunk.data.size() != 8 || image_seen) refuse(file, "an acTL of the wrong size, or after the image");
            frame_count = read32(chunk.data.data());
            out.loops_for_ever = read32(chunk.data.data() + 4) == 0;
            counted = true;
        }
        if (chunk.type == "fcTL") {
            // The new fcTL ends the frame before it, which must be laid before control is
            // overwritten.
            lay_frame();
            if (read32(chunk.data.data()) != sequence++) refuse(file, "an fcTL out of sequence");
            control = frame_control(file, chunk);
            if (control->x + control->width > static_cast<std::uint32_t>(out.width) ||
                control->y + control->height > static_cast<std::uint32_t>(out.height) || control->width == 0 || control->height == 0)
                refuse(file, "a frame outside the canvas");
            if (!image_seen && (control->x != 0 || control->y != 0 || control->width != static_cast<std::uint32_t>(out.width) ||
                                control->height != static_cast<std::uint32_t>(out.height)))
                refuse(file, "the first frame is not the whole canvas");
        }
        if (chunk.type == "IDAT") {
            if (!control || !out.frames.empty()) refuse(file, "the image is not the animation's first frame");
            image_seen = true;
            data.insert(data.end(), chunk.data.begin(), chunk.data.end());
        }
        if (chunk.type == "fdAT") {
            if (!control || !image_seen || read32(chunk.data.data()) != sequence++) refuse(file, "an fdAT out of sequence");
            // Without its leading sequence number an fdAT holds the same kind of data as an IDAT;
            // several chunks join into one compressed stream.
            data.insert(data.end(), chunk.data.begin() + 4, chunk.data.end());
        }
    }
    // No fcTL follows the last frame, so it is laid here, before the frames are counted.
    lay_frame();
    if (!counted || frame_count != out.frames.size())
        refuse(file, "the acTL counts " + std::to_string(frame_count) + " frames, the file holds " + std::to_string(out.frames.size()));
    return out;
}

}  // namespace testing_support
