// Animated GIF through giflib: a GIF89a file of the canvas's size with no
// colour table of its own, the application extension that plays it for ever,
// and for each frame a graphic control extension (how long it shows, which
// index is transparent) and an image of just the pixels that changed, with a
// colour table of their own. Pixels of the frame's rectangle that did not
// change are transparent, so that the frame leaves them as they are.

#include <gif_lib.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>

#include "machine/display/animation.h"

namespace machine {

namespace {

// A GIF's colour table holds 256 colours; the last index stands for the pixels that stay.
constexpr int MOST_COLOURS = 255;

// A frame's colours, most used first, and the index of every colour of its
// pixels: its own, or, past the table's room, that of the nearest colour kept.
struct FramePalette {
    std::vector<std::uint32_t> colours;
    std::unordered_map<std::uint32_t, std::uint8_t> index;
};

int distance(std::uint32_t a, std::uint32_t b) {
    int sum = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        sum += d * d;
    }
    return sum;
}

FramePalette palette_of(const std::unordered_map<std::uint32_t, std::size_t>& uses) {
    std::vector<std::pair<std::size_t, std::uint32_t>> by_use;
    for (const auto& [colour, count] : uses) by_use.emplace_back(count, colour);
    std::sort(by_use.begin(), by_use.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    FramePalette palette;
    for (const auto& use : by_use) {
        const std::uint32_t colour = use.second;
        if (palette.colours.size() < MOST_COLOURS) {
            palette.index[colour] = static_cast<std::uint8_t>(palette.colours.size());
            palette.colours.push_back(colour);
            continue;
        }
        const auto nearest = std::min_element(palette.colours.begin(), palette.colours.end(), [&](std::uint32_t a, std::uint32_t b) {
            return distance(a, colour) < distance(b, colour);
        });
        palette.index[colour] = static_cast<std::uint8_t>(nearest - palette.colours.begin());
    }
    return palette;
}

class GifWriter : public AnimationWriter {
public:
    GifWriter(int width, int height, FrameDelay delay) : width_(width), height_(height), delay_(delay) {
        int error = 0;
        gif_ = EGifOpen(this, &GifWriter::sink, &error);
        if (gif_ == nullptr) throw std::runtime_error(std::string("giflib: ") + GifErrorString(error));
        EGifSetGifVersion(gif_, true);
        check(EGifPutScreenDesc(gif_, width, height, 8, 0, nullptr));
        play_for_ever();
    }

    ~GifWriter() override {
        int error = 0;
        if (gif_ != nullptr) EGifCloseFile(gif_, &error);
    }
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    void add_frame(const AnimationCanvas& canvas, CanvasArea changed) override {
        if (held_) write_held(delay_);
        const CanvasArea area = previous_.empty() ? CanvasArea{0, 0, width_, height_} : pixels_changed(canvas, changed);
        held_transparent_ = NO_TRANSPARENT_COLOR;
        target_ = &held_image_;
        held_image_.clear();
        if (area.empty())
            put_nothing_new();
        else
            put_image(canvas, area);
        target_ = &out_;
        held_ = true;
        keep_as_previous(canvas, changed);
    }

    std::vector<std::uint8_t> finish(FrameDelay hold) override {
        if (!held_) throw std::logic_error("an animation needs a frame");
        write_held(hold);
        int error = 0;
        const int closed = EGifCloseFile(gif_, &error);
        gif_ = nullptr;
        if (closed == GIF_ERROR) throw std::runtime_error(std::string("giflib: ") + GifErrorString(error));
        return std::move(out_);
    }

private:
    static int sink(GifFileType* gif, const GifByteType* bytes, int length) {
        auto* writer = static_cast<GifWriter*>(gif->UserData);
        try {
            writer->target_->insert(writer->target_->end(), bytes, bytes + length);
        } catch (const std::bad_alloc&) {
            return 0;  // giflib reports a write that failed
        }
        return length;
    }

    void check(int result) const {
        if (result == GIF_ERROR) throw std::runtime_error(std::string("giflib: ") + GifErrorString(gif_->Error));
    }

    // The NETSCAPE2.0 application extension: played again and again (a count of 0).
    void play_for_ever() {
        static const GifByteType NAME[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
        static const GifByteType LOOPS[] = {1, 0, 0};
        check(EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE));
        check(EGifPutExtensionBlock(gif_, sizeof NAME, NAME));
        check(EGifPutExtensionBlock(gif_, sizeof LOOPS, LOOPS));
        check(EGifPutExtensionTrailer(gif_));
    }

    // The smallest rectangle of `changed` holding every pixel that differs from the frame before.
    CanvasArea pixels_changed(const AnimationCanvas& canvas, CanvasArea changed) const {
        int left = changed.x + changed.width, right = changed.x - 1, top = changed.y + changed.height, bottom = changed.y - 1;
        for (int y = changed.y; y < changed.y + changed.height; ++y)
            for (int x = changed.x; x < changed.x + changed.width; ++x) {
                const std::size_t at = static_cast<std::size_t>(y) * width_ + x;
                if (canvas.pixels[at] == previous_[at]) continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        return {left, top, right - left + 1, bottom - top + 1};
    }

    bool stays(const AnimationCanvas& canvas, std::size_t at) const { return !previous_.empty() && canvas.pixels[at] == previous_[at]; }

    void put_image(const AnimationCanvas& canvas, CanvasArea area) {
        std::unordered_map<std::uint32_t, std::size_t> uses;
        bool some_stay = false;
        for (int y = area.y; y < area.y + area.height; ++y)
            for (int x = area.x; x < area.x + area.width; ++x) {
                const std::size_t at = static_cast<std::size_t>(y) * width_ + x;
                if (stays(canvas, at))
                    some_stay = true;
                else
                    ++uses[canvas.pixels[at]];
            }
        const FramePalette palette = palette_of(uses);
        const int entries = static_cast<int>(palette.colours.size()) + (some_stay ? 1 : 0);
        if (some_stay) held_transparent_ = static_cast<int>(palette.colours.size());
        std::vector<GifColorType> table(static_cast<std::size_t>(1) << GifBitSize(std::max(entries, 2)));
        for (std::size_t i = 0; i < palette.colours.size(); ++i)
            table[i] = {static_cast<GifByteType>(palette.colours[i] >> 16), static_cast<GifByteType>(palette.colours[i] >> 8),
                        static_cast<GifByteType>(palette.colours[i])};
        put_descriptor(area, table);
        std::vector<GifPixelType> row(static_cast<std::size_t>(area.width));
        for (int y = area.y; y < area.y + area.height; ++y) {
            for (int x = area.x; x < area.x + area.width; ++x) {
                const std::size_t at = static_cast<std::size_t>(y) * width_ + x;
                row[static_cast<std::size_t>(x - area.x)] =
                    stays(canvas, at) ? static_cast<GifPixelType>(held_transparent_) : palette.index.at(canvas.pixels[at]);
            }
            check(EGifPutLine(gif_, row.data(), area.width));
        }
    }

    // Outside `changed` the canvas is the frame before's already.
    void keep_as_previous(const AnimationCanvas& canvas, CanvasArea changed) {
        if (previous_.empty()) {
            previous_.assign(canvas.pixels.begin(), canvas.pixels.end());
            return;
        }
        for (int y = changed.y; y < changed.y + changed.height; ++y) {
            const std::size_t at = static_cast<std::size_t>(y) * width_ + changed.x;
            std::copy_n(canvas.pixels.begin() + static_cast<std::ptrdiff_t>(at), changed.width,
                        previous_.begin() + static_cast<std::ptrdiff_t>(at));
        }
    }

    // A frame that changes nothing, for its time on the screen: one transparent pixel.
    void put_nothing_new() {
        std::vector<GifColorType> table(2);
        held_transparent_ = 0;
        put_descriptor({0, 0, 1, 1}, table);
        GifPixelType pixel = 0;
        check(EGifPutLine(gif_, &pixel, 1));
    }

    void put_descriptor(CanvasArea area, std::vector<GifColorType>& table) {
        ColorMapObject* map = GifMakeMapObject(static_cast<int>(table.size()), table.data());
        if (map == nullptr) throw std::runtime_error("giflib: no memory for a colour table");
        const int put = EGifPutImageDesc(gif_, area.x, area.y, area.width, area.height, false, map);
        GifFreeMapObject(map);
        check(put);
    }

    // The held frame's graphic control extension, now that its time is known, then its image.
    void write_held(FrameDelay shown_for) {
        GraphicsControlBlock control{};
        control.DisposalMode = DISPOSE_DO_NOT;
        control.UserInputFlag = false;
        control.DelayTime = (200 * shown_for.numerator / shown_for.denominator + 1) / 2;  // hundredths, rounded
        control.TransparentColor = held_transparent_;
        GifByteType extension[4];
        const auto length = EGifGCBToExtension(&control, extension);
        check(EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension));
        out_.insert(out_.end(), held_image_.begin(), held_image_.end());
        held_ = false;
    }

    int width_, height_;
    FrameDelay delay_;
    GifFileType* gif_ = nullptr;
    std::vector<std::uint8_t> out_;
    // giflib's bytes go to the file, or to the held frame's image.
    std::vector<std::uint8_t>* target_ = &out_;
    std::vector<std::uint8_t> held_image_;
    int held_transparent_ = NO_TRANSPARENT_COLOR;
    bool held_ = false;
    std::vector<std::uint32_t> previous_;  // the canvas at the frame before
};

}  // namespace

std::unique_ptr<AnimationWriter> gif_writer(int width, int height, FrameDelay delay) {
    return std::make_unique<GifWriter>(width, height, delay);
}

}  // namespace machine
