#pragma once
// The file control block, 37 bytes in the program's memory, the 33 bytes a
// directory search delivers (the drive, then the entry as the directory holds
// it), and the block rename takes: the old name and the new side by side.

#include <cstdint>

#include "machine/dos/dos_names.h"
#include "machine/memory.h"

namespace machine::fcb {

inline constexpr std::uint16_t DRIVE = 0x00;           // 0 = default, 1 = A, ...
inline constexpr std::uint16_t NAME = 0x01;            // 8 characters, then 3 of extension
inline constexpr std::uint16_t CURRENT_BLOCK = 0x0C;   // word: 128 records a block
inline constexpr std::uint16_t RECORD_SIZE = 0x0E;     // word
inline constexpr std::uint16_t FILE_SIZE = 0x10;       // dword
inline constexpr std::uint16_t DATE = 0x14;            // word: (year - 1980) << 9 | month << 5 | day
inline constexpr std::uint16_t TIME = 0x16;            // word: hour << 11 | minute << 5 | second / 2
inline constexpr std::uint16_t RESERVED = 0x18;        // 8 bytes kept by DOS: the handle of the open file
inline constexpr std::uint16_t CURRENT_RECORD = 0x20;  // byte, 0..127 within the block
inline constexpr std::uint16_t RANDOM_RECORD = 0x21;   // dword
inline constexpr std::uint16_t SIZE = 37;

inline constexpr std::uint16_t RECORDS_PER_BLOCK = 128;
inline constexpr std::uint16_t DEFAULT_RECORD_SIZE = 128;

// A found entry in the transfer area: the drive, the directory entry after it.
namespace found {
inline constexpr std::uint16_t DRIVE = 0x00;
inline constexpr std::uint16_t NAME = 0x01;
inline constexpr std::uint16_t ATTRIBUTE = 0x0C;
inline constexpr std::uint16_t TIME = 0x17;
inline constexpr std::uint16_t DATE = 0x19;
inline constexpr std::uint16_t FIRST_CLUSTER = 0x1B;
inline constexpr std::uint16_t FILE_SIZE = 0x1D;
inline constexpr std::uint16_t SIZE = 33;
}  // namespace found

// The block of a rename: drive, old name and extension where an ordinary
// block has them, the new name and extension 16 bytes further on.
namespace rename_block {
inline constexpr std::uint16_t OLD_NAME = 0x01;
inline constexpr std::uint16_t NEW_NAME = 0x11;  // 8 characters, then 3 of extension at 0x19
}  // namespace rename_block

// Reads and writes the fields of a block at a far address, wrapping within its segment.
class FcbView {
public:
    FcbView(Memory& memory, FarAddr at) : memory_(memory), at_(at) {}

    std::uint8_t byte(std::uint16_t field) const { return memory_.read8(address(field)); }
    void set_byte(std::uint16_t field, std::uint8_t v) { memory_.write8(address(field), v); }
    std::uint16_t word(std::uint16_t field) const {
        return static_cast<std::uint16_t>(byte(field) | (byte(field + 1) << 8));
    }
    void set_word(std::uint16_t field, std::uint16_t v) {
        set_byte(field, static_cast<std::uint8_t>(v));
        set_byte(static_cast<std::uint16_t>(field + 1), static_cast<std::uint8_t>(v >> 8));
    }
    std::uint32_t dword(std::uint16_t field) const {
        return word(field) | (std::uint32_t{word(static_cast<std::uint16_t>(field + 2))} << 16);
    }
    void set_dword(std::uint16_t field, std::uint32_t v) {
        set_word(field, static_cast<std::uint16_t>(v));
        set_word(static_cast<std::uint16_t>(field + 2), static_cast<std::uint16_t>(v >> 16));
    }

    // The 11 characters of name and extension from `field` on.
    dos_names::FcbName name(std::uint16_t field = NAME) const {
        dos_names::FcbName n;
        for (std::uint16_t i = 0; i < n.size(); ++i) n[i] = static_cast<char>(byte(static_cast<std::uint16_t>(field + i)));
        return n;
    }
    void set_name(const dos_names::FcbName& n) {
        for (std::uint16_t i = 0; i < n.size(); ++i) set_byte(NAME + i, static_cast<std::uint8_t>(n[i]));
    }

private:
    FarAddr address(std::uint16_t field) const { return {at_.segment, static_cast<std::uint16_t>(at_.offset + field)}; }

    Memory& memory_;
    FarAddr at_;
};

}  // namespace machine::fcb

namespace machine::fcb {

// Writes what a parse found into a block: the drive, name and extension given,
// and for those not given drive 0 and blanks, unless the options keep them.
inline void store_parsed_name(FcbView& block, const dos_names::ParsedName& parsed, std::uint8_t options) {
    namespace option = dos_names::parse_option;
    if (parsed.drive)
        block.set_byte(DRIVE, *parsed.drive);
    else if (!(options & option::KEEP_DRIVE))
        block.set_byte(DRIVE, 0);

    auto store_field = [&](std::uint16_t first, std::size_t length, const char* given, bool keep) {
        if (given == nullptr && keep) return;
        for (std::size_t i = 0; i < length; ++i)
            block.set_byte(static_cast<std::uint16_t>(first + i), given ? static_cast<std::uint8_t>(given[i]) : ' ');
    };
    store_field(NAME, dos_names::NAME_LENGTH, parsed.name ? parsed.name->data() : nullptr, options & option::KEEP_NAME);
    store_field(NAME + dos_names::NAME_LENGTH, dos_names::EXTENSION_LENGTH,
                parsed.extension ? parsed.extension->data() : nullptr, options & option::KEEP_EXTENSION);
}

}  // namespace machine::fcb
