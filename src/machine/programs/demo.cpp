// DEMO: 320 x 200 in four colours (palette 1, background 0), and one frame a
// timer tick: frame n fills column n mod 320 from top to bottom with colour
// 1 + (n / 320) mod 3. Between frames it reads the keyboard through the BIOS;
// Esc ends it, other keys are dropped.

#include "machine/bios/bios_data.h"
#include "machine/programs/dos_programs.h"
#include "machine/programs/program_calls.h"

namespace machine::programs {

namespace {

constexpr std::uint32_t COLUMNS = 320, ROWS = 200;
constexpr std::uint16_t ODD_ROWS_BANK = 0x2000, BYTES_PER_ROW = 80;

void plot(Machine& m, std::uint32_t x, std::uint32_t y, std::uint8_t colour) {
    auto offset = static_cast<std::uint16_t>((y & 1) * ODD_ROWS_BANK + (y / 2) * BYTES_PER_ROW + x / 4);
    const int shift = static_cast<int>(3 - x % 4) * 2;
    FarAddr at{FRAME_BUFFER_SEGMENT, offset};
    std::uint8_t b = m.memory().read8(at);
    b = static_cast<std::uint8_t>((b & ~(0x03 << shift)) | (colour << shift));
    m.memory().write8(at, b);
}

std::uint16_t tick_count(Machine& m) { return m.memory().read16(FarAddr{0x0040, bios_data::TIMER_COUNT}); }

void demo(Machine& m) {
    set_video_mode(m, MODE_320X200_FOUR_COLOURS);
    select_colour(m, 1, 1);
    select_colour(m, 0, 0);
    for (std::uint32_t n = 0;; ++n) {
        const auto colour = static_cast<std::uint8_t>(1 + (n / COLUMNS) % 3);
        for (std::uint32_t y = 0; y < ROWS; ++y) plot(m, n % COLUMNS, y, colour);
        // The processor sleeps until the next interrupt, until the tick count moves on.
        const std::uint16_t drawn_at = tick_count(m);
        m.enable_interrupts();
        while (tick_count(m) == drawn_at) m.halt();
        while (std::optional<std::uint16_t> key = key_if_any(m))
            if (Registers::low(*key) == KEY_ESC) return;
    }
}

}  // namespace

ProgramImage demo_program() {
    ProgramImage p;
    p.name = DEMO_NAME;
    p.load_paragraphs = 0x20;
    p.max_extra_paragraphs = 0;
    p.stack_segment = 0x10;
    p.stack_pointer = 0x100;
    p.code = {{0, "columns of colour", [](Machine& m) {
                   demo(m);
                   terminate(m, 0);
               }}};
    return p;
}

}  // namespace machine::programs
