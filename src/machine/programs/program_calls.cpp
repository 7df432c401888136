/*
 * Wraps DOS and BIOS services as functions: arguments go into the machine's registers, call adds
 * the function number and raises the interrupt, and results are read back from the same registers.
 */
#include "machine/programs/program_calls.h"

namespace machine::programs {

// Returns the machine's live registers, not a copy, so a result must be taken before the next call
// changes them.
Registers& call(Machine& m, std::uint8_t n, std::uint8_t function) {
    m.cpu().set_ah(function);
    m.interrupt(n);
    return m.cpu();
}

void print(Machine& m, std::string_view text) {
    for (char c : text) {
        m.cpu().set_dl(static_cast<std::uint8_t>(c));
        call(m, 0x21, 0x02);
    }
}

void print_line(Machine& m, std::string_view text) {
    print(m, text);
    print(m, "\r\n");
}

std::string read_line(Machine& m, FarAddr buffer, std::uint8_t size) {
    m.memory().write8(buffer, size);
    m.cpu().ds = buffer.segment;
    m.cpu().dx = buffer.offset;
    call(m, 0x21, 0x0A);
    print(m, "\n");  // DOS ends the line with CR alone
    std::string line;
    // Byte 1 holds the count and the text starts at byte 2: for DIR, 3 and then offsets 2 to 4.
    const std::uint8_t length = m.memory().read8(FarAddr{buffer.segment, static_cast<std::uint16_t>(buffer.offset + 1)});
    for (std::uint16_t i = 0; i < length; ++i)
        line.push_back(static_cast<char>(m.memory().read8(FarAddr{buffer.segment, static_cast<std::uint16_t>(buffer.offset + 2 + i)})));
    return line;
}

std::uint8_t cursor_column(Machine& m) {
    m.cpu().set_bh(0);
    return call(m, 0x10, 0x03).dl();
}

void set_video_mode(Machine& m, std::uint8_t mode) {
    m.cpu().set_al(mode);
    call(m, 0x10, 0x00);
}

std::uint8_t video_mode(Machine& m) { return call(m, 0x10, 0x0F).al(); }

void select_colour(Machine& m, std::uint8_t which, std::uint8_t value) {
    m.cpu().set_bh(which);
    m.cpu().set_bl(value);
    call(m, 0x10, 0x0B);
}

std::uint16_t wait_for_key(Machine& m) { return call(m, 0x16, 0x00).ax; }

std::optional<std::uint16_t> key_if_any(Machine& m) {
    // Function 01h only peeks, so the key must still be removed; as one is waiting, wait_for_key
    // returns at once.
    if (call(m, 0x16, 0x01).flag_set(flag::ZERO)) return std::nullopt;
    return wait_for_key(m);
}

void terminate(Machine& m, std::uint8_t exit_code) {
    m.cpu().set_al(exit_code);
    call(m, 0x21, 0x4C);
    // Reached only if the exit call returns; stop never does, which keeps the [[noreturn]]
    // promise.
    m.stop(MachineStop::Reason::fault, "a program went on after it ended");
}

}  // namespace machine::programs
