/*
 * Brings the machine to its power-on state and keeps the time-of-day count, while two owned
 * objects install and serve the keyboard and the video. Ticks arrive either through the INT 8
 * routine or in bulk from a host that skipped ahead; both ways end in count_tick, so midnight is
 * handled alike.
 */
#include "machine/bios/bios.h"

#include "machine/bios/bios_data.h"
#include "machine/bios/keyboard_services.h"
#include "machine/bios/video_services.h"

namespace machine {

Bios::Bios(Machine& machine)
    : machine_(machine),
      keyboard_(std::make_unique<BiosKeyboard>(machine)),
      video_(std::make_unique<BiosVideo>(machine)) {}

// Defined here because the header only declares the two owned classes, and unique_ptr needs their
// full types to delete them.
Bios::~Bios() = default;

void Bios::power_on() {
    Memory& mem = machine_.memory();
    machine_.routines().add(bios_rom::INTERRUPT_RETURN, "BIOS: IRET", [](Machine&) {});
    // Must precede the installs below, which replace their own entries.
    for (int n = 0; n < 256; ++n) machine_.set_vector(static_cast<std::uint8_t>(n), bios_rom::INTERRUPT_RETURN);

    mem.write16(bios_data::linear(bios_data::EQUIPMENT_WORD), POWER_ON_EQUIPMENT_WORD);
    mem.write16(bios_data::linear(bios_data::MEMORY_SIZE_KB), 640);

    Registers& cpu = machine_.cpu();
    cpu.ss = bios_rom::STACK_TOP.segment;
    cpu.sp = bios_rom::STACK_TOP.offset;

    install_timer();
    keyboard_->install();
    video_->install();
    video_->set_mode(3);
    machine_.enable_interrupts();
}

void Bios::install_timer() {
    machine_.routines().add(bios_rom::TIMER_INTERRUPT, "BIOS: timer tick", [this](Machine&) { on_timer_interrupt(); });
    machine_.set_vector(0x08, bios_rom::TIMER_INTERRUPT);
}

// INT 8: count the tick in the data area, wrap at midnight, give the user tick
// handler its turn (INT 1Ch), then end the interrupt at the controller.
void Bios::on_timer_interrupt() {
    count_tick();
    machine_.interrupt(0x1C);
    // Sent last, so the controller holds back further ticks while the INT 1Ch handler runs.
    machine_.out(port::PIC_COMMAND, 0x20);
}

void Bios::count_tick() {
    Memory& mem = machine_.memory();
    std::uint32_t count = mem.read16(bios_data::linear(bios_data::TIMER_COUNT)) |
                          (std::uint32_t{mem.read16(bios_data::linear(bios_data::TIMER_COUNT + 2))} << 16);
    // From 0x1800AF the next tick stores 0 and sets the overflow flag.
    if (++count >= bios_data::TICKS_PER_DAY) {
        count = 0;
        mem.write8(bios_data::linear(bios_data::TIMER_OVERFLOW), 1);
    }
    mem.write16(bios_data::linear(bios_data::TIMER_COUNT), static_cast<std::uint16_t>(count));
    mem.write16(bios_data::linear(bios_data::TIMER_COUNT + 2), static_cast<std::uint16_t>(count >> 16));
}

bool Bios::timer_only_counts() const {
    return machine_.vector(0x08) == bios_rom::TIMER_INTERRUPT && machine_.vector(0x1C) == bios_rom::INTERRUPT_RETURN;
}

void Bios::count_ticks_passed(Ticks now) {
    // INT 1Ch is not raised here, so this suits only a timer for which timer_only_counts() holds.
    for (std::uint32_t ticks = machine_.take_ticks_before(now); ticks > 0; --ticks) count_tick();
}

}  // namespace machine
