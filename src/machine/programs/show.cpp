// SHOW NAME: a picture file on the screen. The file is a memory image of the
// frame buffer: 7 bytes of header, then 16,192 bytes, whose gap after the
// even lines keeps the background colour (offset 0x1F40) and the palette
// (0x1F41; 2 is the 640 x 200 two-colour mode). Esc or Enter ends it.

#include "machine/programs/dos_programs.h"
#include "machine/programs/program_calls.h"

namespace machine::programs {

namespace {

namespace place {
inline constexpr std::uint16_t FIRST_FCB = 0x5C;  // the first name of the tail, as DOS parsed it
inline constexpr std::uint16_t TAIL_LENGTH = 0x80;
inline constexpr std::uint16_t FCB = 0x100;
inline constexpr std::uint16_t PICTURE = 0x200;   // the file as read, record by record
}  // namespace place

constexpr std::uint16_t HEADER_BYTES = 7;
constexpr std::uint16_t IMAGE_BYTES = 16'192;
constexpr std::uint16_t BACKGROUND_AT = 0x1F40;
constexpr std::uint16_t PALETTE_AT = 0x1F41;
constexpr std::uint8_t PALETTE_TWO_COLOURS = 2;
constexpr std::uint16_t RECORD_BYTES = 128;
constexpr std::uint16_t FCB_RECORD_SIZE = 0x0E, FCB_FILE_SIZE = 0x10, FCB_CURRENT_RECORD = 0x20, FCB_BYTES = 37;
// The background's colour is the intense one, as the adapter shows a picture's.
constexpr std::uint8_t INTENSE_FOREGROUND = 0x10;

class Show {
public:
    explicit Show(Machine& m) : m_(m), psp_(m.cpu().ds) {}

    void run() {
        if (!open_named_file()) {
            print_line(m_, "File not found");
            return;
        }
        std::uint32_t size = m_.memory().read16(FarAddr{psp_, static_cast<std::uint16_t>(place::FCB + FCB_FILE_SIZE)}) |
                             std::uint32_t{m_.memory().read16(FarAddr{psp_, static_cast<std::uint16_t>(place::FCB + FCB_FILE_SIZE + 2)})} << 16;
        if (size < HEADER_BYTES + IMAGE_BYTES) {
            close_file();
            print_line(m_, "Not a whole picture file");
            return;
        }
        read_file();
        close_file();
        auto image = [&](std::uint16_t offset) { return byte(static_cast<std::uint16_t>(place::PICTURE + HEADER_BYTES + offset)); };
        std::uint8_t palette = image(PALETTE_AT);
        if (palette == PALETTE_TWO_COLOURS) {
            set_video_mode(m_, MODE_640X200_TWO_COLOURS);
        } else {
            set_video_mode(m_, MODE_320X200_FOUR_COLOURS);
            select_colour(m_, 0, static_cast<std::uint8_t>(image(BACKGROUND_AT) | INTENSE_FOREGROUND));
            select_colour(m_, 1, palette);
        }
        for (std::uint16_t i = 0; i < IMAGE_BYTES; ++i) m_.memory().write8(FarAddr{FRAME_BUFFER_SEGMENT, i}, image(i));
        for (;;) {
            std::uint8_t c = Registers::low(wait_for_key(m_));
            if (c == KEY_ESC || c == KEY_ENTER) return;
        }
    }

private:
    std::uint8_t byte(std::uint16_t offset) { return m_.memory().read8(FarAddr{psp_, offset}); }
    void set_byte(std::uint16_t offset, std::uint8_t v) { m_.memory().write8(FarAddr{psp_, offset}, v); }

    // The first name of the tail, with BSV for its extension when it was typed without one.
    bool open_named_file() {
        for (std::uint16_t i = 0; i < FCB_BYTES; ++i)
            set_byte(static_cast<std::uint16_t>(place::FCB + i), i < 12 ? byte(static_cast<std::uint16_t>(place::FIRST_FCB + i)) : 0);
        if (byte(place::FCB + 1) == ' ') return false;
        bool dot_typed = false;
        for (std::uint16_t i = 0; i < byte(place::TAIL_LENGTH); ++i)
            dot_typed = dot_typed || byte(static_cast<std::uint16_t>(place::TAIL_LENGTH + 1 + i)) == '.';
        if (!dot_typed) {
            set_byte(place::FCB + 9, 'B');
            set_byte(place::FCB + 10, 'S');
            set_byte(place::FCB + 11, 'V');
        }
        m_.cpu().ds = psp_;
        m_.cpu().dx = place::FCB;
        if (call(m_, 0x21, 0x0F).al() != 0) return false;
        m_.memory().write16(FarAddr{psp_, static_cast<std::uint16_t>(place::FCB + FCB_RECORD_SIZE)}, RECORD_BYTES);
        set_byte(place::FCB + FCB_CURRENT_RECORD, 0);
        return true;
    }

    // Record after record, each into the transfer area right after the last.
    void read_file() {
        for (std::uint16_t at = place::PICTURE; at < place::PICTURE + HEADER_BYTES + IMAGE_BYTES; at = static_cast<std::uint16_t>(at + RECORD_BYTES)) {
            m_.cpu().ds = psp_;
            m_.cpu().dx = at;
            call(m_, 0x21, 0x1A);
            m_.cpu().dx = place::FCB;
            if (call(m_, 0x21, 0x14).al() == 1) return;
        }
    }

    void close_file() {
        m_.cpu().ds = psp_;
        m_.cpu().dx = place::FCB;
        call(m_, 0x21, 0x10);
    }

    Machine& m_;
    std::uint16_t psp_;
};

}  // namespace

ProgramImage show_program() {
    ProgramImage p;
    p.name = SHOW_NAME;
    p.load_paragraphs = 0x440;  // the PSP's page, then the file's 127 records, then the stack
    p.max_extra_paragraphs = 0;
    p.stack_segment = 0x420;
    p.stack_pointer = 0x100;
    p.code = {{0, "show a picture", [](Machine& m) {
                   Show(m).run();
                   terminate(m, 0);
               }}};
    return p;
}

}  // namespace machine::programs
