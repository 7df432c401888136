// DEMO: 320 x 200 in four colours (palette 1, background 0), and one frame a
// timer tick: frame n fills column n mod 320 from top to bottom with colour
// 1 + (n / 320) mod 3. Between frames it reads the keyboard through the BIOS;
// Esc ends it, other keys are dropped.

#include "dos_programs/console.h"
#include "dos_programs/dos_programs.h"
#include "platform/bios_data.h"
#include "platform/bios_video.h"
#include "platform/cga.h"
#include "platform/cpu.h"
#include "platform/dos.h"
#include "platform/memory.h"

namespace dos_programs {

namespace {

constexpr std::uint32_t COLUMNS = 320, ROWS = 200;

void plot(Pc& pc, std::uint32_t x, std::uint32_t y, std::uint8_t colour) {
    namespace cga = platform::cga;
    auto offset = static_cast<std::uint16_t>((y & 1) * cga::ODD_ROWS_BANK + (y / 2) * cga::ROW_BYTES + x / 4);
    const int shift = static_cast<int>(3 - x % 4) * 2;
    const FarPtr at{cga::FRAME_BUFFER_SEGMENT, offset};
    std::uint8_t b = platform::memory::read8(pc, at);
    b = static_cast<std::uint8_t>((b & ~(0x03 << shift)) | (colour << shift));
    platform::memory::write8(pc, at, b);
}

void demo(Pc& pc) {
    platform::bios_video::set_mode(pc, platform::bios_video::MODE_320X200_FOUR_COLOURS);
    platform::bios_video::set_palette(pc, 1);
    platform::bios_video::set_background(pc, 0);
    for (std::uint32_t n = 0;; ++n) {
        const auto colour = static_cast<std::uint8_t>(1 + (n / COLUMNS) % 3);
        for (std::uint32_t y = 0; y < ROWS; ++y) plot(pc, n % COLUMNS, y, colour);
        // The processor sleeps until the next interrupt, until the tick count moves on.
        const std::uint32_t drawn_at = platform::bios_data::timer_count(pc);
        platform::cpu::enable_interrupts(pc);
        while (platform::bios_data::timer_count(pc) == drawn_at) platform::cpu::wait_for_interrupt(pc);
        while (const auto key = key_if_any(pc))
            if (key->character == platform::bios_keyboard::KEY_ESC) return;
    }
}

}  // namespace

platform::ProgramDefinition demo_program() {
    return one_routine_program(DEMO_NAME, 0x20, 0x10, "columns of colour", [](Pc& pc) {
        demo(pc);
        platform::dos::terminate_with_return_code(pc, 0);
    });
}

}  // namespace dos_programs
