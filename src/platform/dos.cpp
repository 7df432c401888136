/*
 * Wraps the DOS services of INT 21h. Each wrapper loads its arguments into the processor's
 * registers, a shared helper adds the function number and raises the interrupt, and results are
 * read from the registers DOS leaves. Files are handled through control blocks in the machine's
 * memory, whose addresses go in DS:DX. The routines that end the program do not return to their
 * caller.
 */
#include "platform/dos.h"

#include "machine/machine.h"
#include "platform/cpu.h"

namespace platform::dos {

namespace {

// Arguments must be in place before this call, and not in AH, which it overwrites. The reference
// returned is to the live registers, so results last only until something else changes them.
Registers& call_dos(Pc& pc, std::uint8_t function) {
    Registers& r = pc.machine().cpu();
    r.set_ah(function);
    pc.machine().interrupt(0x21);
    return r;
}

void point_ds_dx(Pc& pc, FarPtr at) {
    Registers& r = pc.machine().cpu();
    r.ds = at.segment;
    r.dx = at.offset;
}

}  // namespace

void display_character(Pc& pc, std::uint8_t character) {
    pc.machine().cpu().set_dl(character);
    call_dos(pc, 0x02);
}

void display_string(Pc& pc, FarPtr text) {
    point_ds_dx(pc, text);
    call_dos(pc, 0x09);
}

void buffered_input(Pc& pc, FarPtr buffer) {
    point_ds_dx(pc, buffer);
    call_dos(pc, 0x0A);
}

std::uint8_t search_first(Pc& pc, FarPtr control_block) {
    point_ds_dx(pc, control_block);
    return call_dos(pc, 0x11).al();
}

std::uint8_t search_next(Pc& pc, FarPtr control_block) {
    point_ds_dx(pc, control_block);
    return call_dos(pc, 0x12).al();
}

ParsedName parse_file_name(Pc& pc, FarPtr text, FarPtr control_block, std::uint8_t options) {
    Registers& r = pc.machine().cpu();
    r.ds = text.segment;
    r.si = text.offset;
    r.es = control_block.segment;
    r.di = control_block.offset;
    r.set_al(options);
    const Registers& out = call_dos(pc, 0x29);
    // DOS moves DS:SI on to the first character after the name, so the caller can go on parsing
    // from there.
    return {out.al(), {out.ds, out.si}};
}

std::uint8_t select_drive(Pc& pc, std::uint8_t drive) {
    pc.machine().cpu().set_dl(drive);
    return call_dos(pc, 0x0E).al();
}

std::uint8_t current_drive(Pc& pc) { return call_dos(pc, 0x19).al(); }

void set_transfer_address(Pc& pc, FarPtr area) {
    point_ds_dx(pc, area);
    call_dos(pc, 0x1A);
}

FarPtr transfer_address(Pc& pc) {
    Registers& r = call_dos(pc, 0x2F);
    // This address comes back in ES:BX, although it was set through DS:DX.
    return {r.es, r.bx};
}

Date get_date(Pc& pc) {
    Registers& r = call_dos(pc, 0x2A);
    return {r.cx, r.dh(), r.dl()};
}

TimeOfDay get_time(Pc& pc) {
    Registers& r = call_dos(pc, 0x2C);
    return {r.ch(), r.cl(), r.dh(), r.dl()};
}

namespace {

// The control block calls differ only in their function number: all take the block in DS:DX and
// answer in AL, where 0 means success.
std::uint8_t block_service(Pc& pc, std::uint8_t function, FarPtr block) {
    point_ds_dx(pc, block);
    return call_dos(pc, function).al();
}

}  // namespace

std::uint8_t open_file(Pc& pc, FarPtr block) { return block_service(pc, 0x0F, block); }
std::uint8_t close_file(Pc& pc, FarPtr block) { return block_service(pc, 0x10, block); }
std::uint8_t delete_file(Pc& pc, FarPtr block) { return block_service(pc, 0x13, block); }
std::uint8_t read_sequential(Pc& pc, FarPtr block) { return block_service(pc, 0x14, block); }
std::uint8_t write_sequential(Pc& pc, FarPtr block) { return block_service(pc, 0x15, block); }
std::uint8_t create_file(Pc& pc, FarPtr block) { return block_service(pc, 0x16, block); }
std::uint8_t rename_file(Pc& pc, FarPtr block) { return block_service(pc, 0x17, block); }

// An empty result means that the program ran; a value is the DOS error code, for example 2 for a
// file not found.
std::optional<std::uint16_t> load_and_execute(Pc& pc, FarPtr program_name, FarPtr parameter_block) {
    Registers& r = pc.machine().cpu();
    point_ds_dx(pc, program_name);
    r.es = parameter_block.segment;
    r.bx = parameter_block.offset;
    // Subfunction 0 loads the program and runs it, so the call comes back only once that program
    // has ended or could not be started.
    r.set_al(0x00);
    const Registers& out = call_dos(pc, 0x4B);
    if (!out.flag_set(machine::flag::CARRY)) return std::nullopt;
    return out.ax;
}

void stay_resident(Pc& pc, std::uint16_t psp, std::uint16_t bytes) {
    Registers& r = pc.machine().cpu();
    // INT 27h expects the program's PSP segment in CS and the size to keep in DX, counted in bytes
    // from the PSP's start, so 65,535 is the most it can keep.
    r.cs = psp;
    r.dx = bytes;
    pc.machine().interrupt(0x27);
    pc.machine().stop(machine::MachineStop::Reason::fault, "terminate and stay resident came back");
}

// The PSP begins with an INT 20h instruction, which ends the program whose PSP is in CS; the far
// jump puts it there.
void terminate(Pc& pc, std::uint16_t psp) { cpu::jump_far(pc, FarPtr{psp, 0x0000}); }

void terminate_with_return_code(Pc& pc, std::uint8_t code) {
    pc.machine().cpu().set_al(code);
    call_dos(pc, 0x4C);
    pc.machine().stop(machine::MachineStop::Reason::fault, "a program went on after it ended");
}

}  // namespace platform::dos
