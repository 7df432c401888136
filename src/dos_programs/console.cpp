/*
 * Passes text and keys between a program and the virtual machine's DOS and BIOS, with the typed
 * line travelling through a buffer in the machine's own memory.
 */
#include "dos_programs/console.h"

#include "platform/dos.h"
#include "platform/memory.h"

namespace dos_programs {

void print(Pc& pc, std::string_view text) {
    for (char c : text) platform::dos::display_character(pc, static_cast<std::uint8_t>(c));
}

void print_line(Pc& pc, std::string_view text) {
    print(pc, text);
    print(pc, "\r\n");
}

std::string read_line(Pc& pc, FarPtr buffer, std::uint8_t size) {
    // DOS reads the size from byte 0, puts the count typed in byte 1 and the characters from byte
    // 2, so the buffer needs size + 2 bytes.
    platform::memory::write8(pc, buffer, size);
    platform::dos::buffered_input(pc, buffer);
    print(pc, "\n");  // DOS ends the line with CR alone
    std::string line;
    const std::uint8_t length = platform::memory::read8(pc, FarPtr{buffer.segment, static_cast<std::uint16_t>(buffer.offset + 1)});
    for (std::uint16_t i = 0; i < length; ++i)
        line.push_back(static_cast<char>(
            platform::memory::read8(pc, FarPtr{buffer.segment, static_cast<std::uint16_t>(buffer.offset + 2 + i)})));
    return line;
}

std::optional<platform::bios_keyboard::Keystroke> key_if_any(Pc& pc) {
    // The BIOS's read waits when no key is there, so the status is asked first.
    if (!platform::bios_keyboard::key_status(pc)) return std::nullopt;
    return platform::bios_keyboard::read_key(pc);
}

}  // namespace dos_programs
