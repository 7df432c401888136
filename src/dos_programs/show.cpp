// SHOW NAME: a picture file on the screen. The file is a memory image of the
// frame buffer: 7 bytes of header, then 16,192 bytes, whose gap after the
// even lines keeps the background colour (offset 0x1F40) and the palette
// (0x1F41; 2 is the 640 x 200 two-colour mode). Esc or Enter ends it.

#include "dos_programs/console.h"
#include "dos_programs/dos_programs.h"
#include "formats/file_bytes.h"
#include "platform/bios_keyboard.h"
#include "platform/bios_video.h"
#include "platform/cga.h"
#include "platform/cpu.h"
#include "platform/dos.h"
#include "platform/memory.h"
#include "state/editor_state.h"

namespace dos_programs {

namespace {

namespace dos = platform::dos;
namespace fcb_field = platform::dos::fcb_field;
namespace video = platform::bios_video;

namespace place {
inline constexpr std::uint16_t FCB = 0x100;
inline constexpr std::uint16_t PICTURE = 0x200;  // the file as read, record by record
}  // namespace place

// A picture file's layout, the program's own.
constexpr std::uint16_t HEADER_BYTES = chroma::bsave::HEADER_BYTES;
constexpr std::uint16_t IMAGE_BYTES = chroma::bsave::LENGTH;
constexpr std::uint16_t BACKGROUND_AT = chroma::bsave::BACKGROUND_IN_IMAGE;
constexpr std::uint16_t PALETTE_AT = chroma::bsave::PALETTE_IN_IMAGE;
constexpr std::uint8_t PALETTE_TWO_COLOURS = chroma::PALETTE_TWO_COLOUR;
// The drive, the name and the extension of a control block.
constexpr std::uint16_t NAMED_BYTES = fcb_field::EXTENSION + fcb_field::EXTENSION_LENGTH;

class Show {
public:
    explicit Show(Pc& pc) : pc_(pc), psp_(platform::cpu::registers(pc).ds) {}

    void run() {
        if (!open_named_file()) {
            print_line(pc_, "File not found");
            return;
        }
        const std::uint32_t size = platform::memory::read16(pc_, at(place::FCB + fcb_field::FILE_SIZE)) |
                                   std::uint32_t{platform::memory::read16(pc_, at(place::FCB + fcb_field::FILE_SIZE + 2))} << 16;
        if (size < HEADER_BYTES + IMAGE_BYTES) {
            close_file();
            print_line(pc_, "Not a whole picture file");
            return;
        }
        read_file();
        close_file();
        auto image = [&](std::uint16_t offset) { return byte(place::PICTURE + HEADER_BYTES + offset); };
        const std::uint8_t palette = image(PALETTE_AT);
        if (palette == PALETTE_TWO_COLOURS) {
            video::set_mode(pc_, video::MODE_640X200_TWO_COLOURS);
        } else {
            video::set_mode(pc_, video::MODE_320X200_FOUR_COLOURS);
            // The background's colour is the intense one, as the adapter shows a picture's.
            video::set_background(pc_, static_cast<std::uint8_t>(image(BACKGROUND_AT) | platform::cga::COLOUR_SELECT_INTENSE));
            video::set_palette(pc_, palette);
        }
        for (std::uint16_t i = 0; i < IMAGE_BYTES; ++i)
            platform::memory::write8(pc_, FarPtr{platform::cga::FRAME_BUFFER_SEGMENT, i}, image(i));
        for (;;) {
            const std::uint8_t c = platform::bios_keyboard::read_key(pc_).character;
            if (c == platform::bios_keyboard::KEY_ESC || c == platform::bios_keyboard::KEY_ENTER) return;
        }
    }

private:
    FarPtr at(int offset) const { return {psp_, static_cast<std::uint16_t>(offset)}; }
    std::uint8_t byte(int offset) { return platform::memory::read8(pc_, at(offset)); }
    void set_byte(int offset, std::uint8_t v) { platform::memory::write8(pc_, at(offset), v); }

    // The first name of the tail, with BSV for its extension when it was typed without one.
    bool open_named_file() {
        for (std::uint16_t i = 0; i < fcb_field::BYTES; ++i)
            set_byte(place::FCB + i, i < NAMED_BYTES ? byte(dos::psp_field::FIRST_FCB + i) : 0);
        if (byte(place::FCB + fcb_field::NAME) == ' ') return false;
        bool dot_typed = false;
        for (std::uint16_t i = 0; i < byte(dos::psp_field::COMMAND_TAIL_LENGTH); ++i)
            dot_typed = dot_typed || byte(dos::psp_field::COMMAND_TAIL + i) == '.';
        if (!dot_typed) {
            set_byte(place::FCB + fcb_field::EXTENSION, 'B');
            set_byte(place::FCB + fcb_field::EXTENSION + 1, 'S');
            set_byte(place::FCB + fcb_field::EXTENSION + 2, 'V');
        }
        if (dos::open_file(pc_, at(place::FCB)) != dos::FCB_OK) return false;
        platform::memory::write16(pc_, at(place::FCB + fcb_field::RECORD_SIZE), dos::RECORD_BYTES);
        set_byte(place::FCB + fcb_field::CURRENT_RECORD, 0);
        return true;
    }

    // Record after record, each into the transfer area right after the last.
    void read_file() {
        for (int offset = place::PICTURE; offset < place::PICTURE + HEADER_BYTES + IMAGE_BYTES; offset += dos::RECORD_BYTES) {
            dos::set_transfer_address(pc_, at(offset));
            if (dos::read_sequential(pc_, at(place::FCB)) == dos::FCB_END_OF_FILE) return;
        }
    }

    void close_file() { dos::close_file(pc_, at(place::FCB)); }

    Pc& pc_;
    std::uint16_t psp_;
};

}  // namespace

platform::ProgramDefinition show_program() {
    // The PSP's page, then the file's 127 records, then the stack.
    return one_routine_program(SHOW_NAME, 0x440, 0x420, "show a picture", [](Pc& pc) {
        Show(pc).run();
        dos::terminate_with_return_code(pc, 0);
    });
}

}  // namespace dos_programs
