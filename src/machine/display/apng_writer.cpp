// Animated PNG: a PNG file whose image is the first frame, with the chunks of
// the animation beside it: acTL (how many frames, how often played), and
// before each frame an fcTL (its place on the canvas and how long it shows);
// the later frames' compressed pixels stand in fdAT chunks, each numbered in
// one sequence with the fcTLs. Every frame is compressed by the PNG encoder
// in place, as a PNG of its own whose image data are then taken over.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

#include "machine/display/animation.h"
#include "machine/display/png_chunks.h"
#include "machine/display/png_encoder.h"

namespace machine {

namespace {

using png_chunks::append16;
using png_chunks::append32;

// The pixels of `area` as a PNG file of their own, in memory.
std::vector<std::uint8_t> png_of_area(const AnimationCanvas& canvas, CanvasArea area) {
    std::vector<std::uint8_t> row(static_cast<std::size_t>(area.width) * 3);
    PngPicture picture{.width = area.width, .height = area.height, .palette = {}, .index_bits = 8, .row = [&](int y) {
        const std::uint32_t* from = &canvas.pixels[static_cast<std::size_t>(area.y + y) * canvas.width + area.x];
        for (std::size_t x = 0; x < static_cast<std::size_t>(area.width); ++x) {
            row[3 * x] = static_cast<std::uint8_t>(from[x] >> 16);
            row[3 * x + 1] = static_cast<std::uint8_t>(from[x] >> 8);
            row[3 * x + 2] = static_cast<std::uint8_t>(from[x]);
        }
        return row.data();
    }};
    char* bytes = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&bytes, &size);
    if (out == nullptr) throw std::runtime_error("no memory for a frame of the animated PNG");
    const std::optional<std::string> error = encode_png(out, picture);
    const bool closed = std::fclose(out) == 0;
    std::vector<std::uint8_t> file(bytes, bytes + size);
    std::free(bytes);
    if (error) throw std::runtime_error(*error);
    if (!closed) throw std::runtime_error("no memory for a frame of the animated PNG");
    return file;
}

class ApngWriter : public AnimationWriter {
public:
    ApngWriter(int width, int height, FrameDelay delay) : width_(width), height_(height), delay_(delay) {}

    void add_frame(const AnimationCanvas& canvas, CanvasArea changed) override {
        if (held_) write_held(delay_);
        const CanvasArea area = frames_ == 0 ? CanvasArea{0, 0, width_, height_} : changed;
        const std::vector<std::uint8_t> file = png_of_area(canvas, area);
        const auto chunks = png_chunks::read_chunks(file);
        if (!chunks || chunks->empty() || chunks->front().type != "IHDR")
            throw std::runtime_error("the PNG encoder gave no PNG file for a frame");
        if (frames_ == 0) begin_file(chunks->front());
        held_ = Held{area, {}};
        for (const png_chunks::Chunk& chunk : *chunks)
            if (chunk.type == "IDAT") held_->image_data.emplace_back(chunk.data.begin(), chunk.data.end());
        ++frames_;
    }

    std::vector<std::uint8_t> finish(FrameDelay hold) override {
        if (!held_) throw std::logic_error("an animation needs a frame");
        write_held(hold);
        std::vector<std::uint8_t> control;
        png_chunks::append_chunk(control, "acTL", animation_control());
        std::copy(control.begin(), control.end(), out_.begin() + static_cast<std::ptrdiff_t>(animation_control_at_));
        png_chunks::append_chunk(out_, "IEND", {});
        return std::move(out_);
    }

private:
    // A frame whose time on the screen is known once the next one comes.
    struct Held {
        CanvasArea area;
        std::vector<std::vector<std::uint8_t>> image_data;  // its IDAT chunks' data, in order
    };

    // The signature, the first frame's header (the whole canvas's), and room
    // for the acTL, whose count of frames is known at the end.
    void begin_file(const png_chunks::Chunk& header) {
        out_.assign(png_chunks::SIGNATURE.begin(), png_chunks::SIGNATURE.end());
        png_chunks::append_chunk(out_, "IHDR", header.data);
        animation_control_at_ = out_.size();
        png_chunks::append_chunk(out_, "acTL", animation_control());
    }

    std::vector<std::uint8_t> animation_control() const {
        std::vector<std::uint8_t> data;
        append32(data, static_cast<std::uint32_t>(frames_));
        append32(data, 0);  // played for ever
        return data;
    }

    // The fcTL, then the pixels: IDAT for the first frame, which is the file's
    // own image, numbered fdAT for the others.
    void write_held(FrameDelay shown_for) {
        const bool first = written_ == 0;
        std::vector<std::uint8_t> control;
        append32(control, sequence_++);
        append32(control, static_cast<std::uint32_t>(held_->area.width));
        append32(control, static_cast<std::uint32_t>(held_->area.height));
        append32(control, static_cast<std::uint32_t>(held_->area.x));
        append32(control, static_cast<std::uint32_t>(held_->area.y));
        append16(control, shown_for.numerator);
        append16(control, shown_for.denominator);
        control.push_back(0);  // dispose: the canvas stays as the frame leaves it
        control.push_back(0);  // blend: the frame's pixels replace the canvas's
        png_chunks::append_chunk(out_, "fcTL", control);
        for (const std::vector<std::uint8_t>& data : held_->image_data) {
            if (first) {
                png_chunks::append_chunk(out_, "IDAT", data);
                continue;
            }
            std::vector<std::uint8_t> numbered;
            append32(numbered, sequence_++);
            numbered.insert(numbered.end(), data.begin(), data.end());
            png_chunks::append_chunk(out_, "fdAT", numbered);
        }
        held_.reset();
        ++written_;
    }

    int width_, height_;
    FrameDelay delay_;
    std::vector<std::uint8_t> out_;
    std::size_t animation_control_at_ = 0;
    std::optional<Held> held_;
    std::uint32_t frames_ = 0, written_ = 0, sequence_ = 0;
};

}  // namespace

std::unique_ptr<AnimationWriter> apng_writer(int width, int height, FrameDelay delay) {
    return std::make_unique<ApngWriter>(width, height, delay);
}

}  // namespace machine
