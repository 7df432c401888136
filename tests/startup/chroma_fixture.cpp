/*
 * Sets up a whole virtual PC for the start-up tests and drives it. The constructor installs two
 * programs in its DOS, key events are queued on the test host by delay in milliseconds, and a run
 * then starts one program by name and returns when it, or the machine, stops. Events have to be
 * queued before the run that is to receive them. To look inside a resident copy, tests take its
 * segment from the DOS memory arena and build a context from it.
 */
#include "chroma_fixture.h"

#include <chrono>

#include "machine/bios/keyboard_services.h"
#include "machine/stop.h"
#include "platform/bios_video.h"
#include "platform/cpu.h"
#include "platform/dos.h"
#include "platform/memory.h"
#include "platform/program.h"
#include "startup/chroma_program.h"
#include "control/memory_layout.h"
#include "control/program_memory.h"

namespace startup_tests {

namespace {

// The order of the values is a contract with the tests, which read them back by offset: SP is item
// 7, so it lies at REGISTERS + 14, and SS is item 10, at REGISTERS + 20.
void write_registers(platform::Pc& pc, std::uint16_t psp, int pass) {
    const platform::Registers& r = platform::cpu::registers(pc);
    std::uint16_t at = static_cast<std::uint16_t>(HostRecord::REGISTERS);
    const std::uint16_t values[] = {r.ax, r.bx, r.cx, r.dx, r.si, r.di, r.bp, r.sp, r.ds, r.es, r.ss};
    // Only the last pass is kept, written without touching the registers.
    for (std::uint16_t v : values) {
        platform::memory::write16(pc, {psp, at}, v);
        at = static_cast<std::uint16_t>(at + 2);
    }
    platform::memory::write16(pc, {psp, HostRecord::PASSES}, static_cast<std::uint16_t>(pass));
}

// Puts a graphics picture on the screen, points DOS's transfer address at its
// own buffer, loads known registers and then passes its time in 50 ms pauses.
void host_program(platform::Pc& pc) {
    // DS holds the program's own segment at entry and is not among the registers loaded below, so
    // the record's offsets stay valid.
    std::uint16_t psp = platform::cpu::registers(pc).ds;
    platform::bios_video::set_mode(pc, platform::bios_video::MODE_320X200_FOUR_COLOURS);
    // Offset i holds the low byte of i * 7, for example 167 at offset 97, so a test can recompute
    // the picture instead of keeping a copy.
    for (std::uint16_t i = 0; i < 0x4000; ++i) platform::memory::write8(pc, {0xB800, i}, static_cast<std::uint8_t>(i * 7));
    platform::dos::set_transfer_address(pc, {psp, HostRecord::DTA});
    platform::Registers& r = platform::cpu::registers(pc);
    r.ax = HOST_AX, r.bx = HOST_BX, r.cx = HOST_CX, r.dx = HOST_DX, r.si = HOST_SI, r.di = HOST_DI, r.bp = HOST_BP,
    r.es = HOST_ES;
    for (int pass = 1; pass <= HOST_PASSES; ++pass) {
        platform::cpu::pause(pc, std::chrono::milliseconds(50));
        write_registers(pc, psp, pass);
    }
    platform::dos::terminate(pc, psp);
}

platform::ProgramDefinition host_definition() {
    platform::ProgramDefinition p;
    p.name = "HOST";
    p.load_paragraphs = 0x40;
    p.stack_segment = 0x30;
    p.stack_pointer = 0x100;
    p.routines = {{0, "host", host_program}};
    return p;
}

machine::DosConfig config(std::uint16_t memory_kb) {
    machine::DosConfig c;
    c.memory_kb = memory_kb;
    c.drives[0] = std::filesystem::temp_directory_path();
    return c;
}

}  // namespace

// The members depend on one another in declaration order: the PC is built on the host, and the
// platform view on the PC's machine.
ChromaFixture::ChromaFixture(std::uint16_t memory_kb, const chroma::DeviceConfig& device)
    : pc_(host_, config(memory_kb)), platform_pc_(pc_.machine()) {
    platform::install_program(pc_.dos(), chroma::chroma_program(device));
    platform::install_program(pc_.dos(), host_definition());
}

void ChromaFixture::run(const std::string& name, const std::string& tail) {
    try {
        pc_.dos().run(name, tail);
    } catch (const machine::MachineStop& stop) {
        // Other stop reasons are rethrown, so that a run which broke down fails its test.
        if (stop.reason != machine::MachineStop::Reason::host_ended && stop.reason != machine::MachineStop::Reason::halted)
            throw;
    }
}

void ChromaFixture::press_at(std::int64_t ms, std::uint8_t make) {
    // The event fires later, during a run, so the code is captured by value and the time is taken
    // when it fires.
    host_.after_ms(ms, [make](machine::Machine& m) { m.keyboard().press(make, m.now()); });
}

void ChromaFixture::release_at(std::int64_t ms, std::uint8_t make) {
    host_.after_ms(ms, [make](machine::Machine& m) { m.keyboard().release(make, m.now()); });
}

void ChromaFixture::tap_at(std::int64_t ms, std::uint8_t make) {
    press_at(ms, make);
    release_at(ms, make);
}

std::vector<std::uint16_t> ChromaFixture::chroma_copies() {
    std::vector<std::uint16_t> out;
    for (const machine::ArenaBlock& b : pc_.dos().arena())
        if (b.program == chroma::PROGRAM_FILE_NAME && b.resident) out.push_back(b.segment);
    return out;
}

chroma::Context ChromaFixture::context_of(std::uint16_t psp) {
    return chroma::context_at(platform_pc_, static_cast<std::uint16_t>(psp + chroma::layout::DATA_PARAGRAPH));
}

std::vector<std::uint16_t> ChromaFixture::bios_keys() { return pc_.bios().keyboard().queued(); }

}  // namespace startup_tests
