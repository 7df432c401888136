// What the adapter's picture costs: machine::render_frame over a filled frame
// buffer in each mode, beside a plain render of the four-colour mode written
// here (a table from a byte to its eight RGB device pixels, the two banks of
// scan lines). Both make a fresh 640 x 200 Frame, so the ratio of the two is
// the price of the renderer's registers, modes and cells alone.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstring>

#include "machine/cga.h"
#include "machine/display/cga_renderer.h"
#include "machine/memory.h"

namespace {

constexpr std::uint32_t FRAME_BUFFER = 0xB8000;

// The frame buffer filled with a fixed scramble of every byte value, so no
// table entry or cell is favoured.
struct FilledAdapter {
    machine::Memory memory;
    machine::Cga cga;

    FilledAdapter(std::uint8_t mode, std::uint8_t colour_select) {
        std::uint32_t state = 12345;
        for (std::uint32_t offset = 0; offset < machine::FRAME_BUFFER_BYTES; ++offset) {
            state = state * 1103515245u + 12345u;
            memory.write8(FRAME_BUFFER + offset, static_cast<std::uint8_t>(state >> 16));
        }
        cga.write_mode(mode);
        cga.write_colour(colour_select);
        cga.set_crtc(machine::crtc::CURSOR_START, 0x20);  // no cursor unless a mode asks for one
    }
};

void render_through_the_machine(benchmark::State& state, const FilledAdapter& adapter, machine::BlinkPhase phase = {}) {
    for (auto _ : state) {
        machine::Frame frame = machine::render_frame(adapter.memory, adapter.cga, phase);
        benchmark::DoNotOptimize(frame.pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * machine::Frame::WIDTH * machine::Frame::HEIGHT);
}

void BM_FourColours(benchmark::State& state) {
    FilledAdapter adapter(0x2A, 0x30);  // palette 1, intense, black background
    render_through_the_machine(state, adapter);
}

void BM_TwoColours(benchmark::State& state) {
    FilledAdapter adapter(0x1E, 0x0F);
    render_through_the_machine(state, adapter);
}

// 80 columns with blinking on: the scrambled attributes give about half the
// cells the blink bit, shown here in their hidden phase, and a two-line cursor.
void BM_Text80ColumnsBlinkingWithACursor(benchmark::State& state) {
    FilledAdapter adapter(0x29, 0x00);
    adapter.cga.set_crtc(machine::crtc::CURSOR_HIGH, 0x03);
    adapter.cga.set_crtc(machine::crtc::CURSOR_LOW, 0xE8);  // cell 1000, mid-page
    adapter.cga.set_crtc(machine::crtc::CURSOR_START, 6);
    adapter.cga.set_crtc(machine::crtc::CURSOR_END, 7);
    render_through_the_machine(state, adapter, {.characters_visible = false, .cursor_visible = true});
}

// 40 columns, blinking off (bit 7 brightens the background), no cursor: each
// point of a glyph is two device pixels.
void BM_Text40ColumnsBrightBackgrounds(benchmark::State& state) {
    FilledAdapter adapter(0x08, 0x00);
    render_through_the_machine(state, adapter);
}

// The reference: palette 1 intense on black, each byte looked up in a
// 256-entry table of its eight device pixels and copied; even scan lines from
// the first 8 KB, odd from the second.
class ReferenceFourColours {
public:
    ReferenceFourColours() {
        const std::array<machine::Rgb, 4> colours = {machine::CGA_COLOURS[0], machine::CGA_COLOURS[11],
                                                     machine::CGA_COLOURS[13], machine::CGA_COLOURS[15]};
        for (int byte = 0; byte < 256; ++byte)
            for (int point = 0; point < 4; ++point)
                pixels_[byte][point * 2] = pixels_[byte][point * 2 + 1] = colours[(byte >> (6 - point * 2)) & 3];
    }

    machine::Frame render(const std::uint8_t* frame_buffer) const {
        machine::Frame frame;
        machine::Rgb* out = frame.pixels.data();
        for (int y = 0; y < machine::Frame::HEIGHT; ++y) {
            const std::uint8_t* line = frame_buffer + (y & 1) * 0x2000 + (y >> 1) * 80;
            for (int byte = 0; byte < 80; ++byte, out += 8) std::memcpy(out, pixels_[line[byte]].data(), sizeof(pixels_[0]));
        }
        return frame;
    }

private:
    std::array<std::array<machine::Rgb, 8>, 256> pixels_{};
};

void BM_ReferenceFourColoursByteTable(benchmark::State& state) {
    FilledAdapter adapter(0x2A, 0x30);
    ReferenceFourColours reference;
    const std::uint8_t* frame_buffer = adapter.memory.frame_buffer().data();
    for (auto _ : state) {
        machine::Frame frame = reference.render(frame_buffer);
        benchmark::DoNotOptimize(frame.pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * machine::Frame::WIDTH * machine::Frame::HEIGHT);
}

}  // namespace

BENCHMARK(BM_ReferenceFourColoursByteTable)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FourColours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TwoColours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Text80ColumnsBlinkingWithACursor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Text40ColumnsBrightBackgrounds)->Unit(benchmark::kMicrosecond);
