// The command prompt: 80 x 25 colour text, the current drive's letter and ">",
// a line read with DOS's buffered input, then the command it names. DIR, CLS,
// EXIT and a drive letter with a colon are its own; any other name is run as
// a program with the rest of the line, exactly as typed, for its command tail.

#include <algorithm>
#include <cctype>
#include <string>

#include "machine/programs/dos_programs.h"
#include "machine/programs/program_calls.h"

namespace machine::programs {

namespace {

// Where the prompt keeps what it hands DOS, as offsets in its PSP's segment.
namespace place {
inline constexpr std::uint16_t LINE = 0x100;        // buffered input: size, count, the characters
inline constexpr std::uint16_t FCB = 0x190;         // the directory search's pattern
inline constexpr std::uint16_t DTA = 0x1C0;         // the entry a search finds
inline constexpr std::uint16_t EXEC_BLOCK = 0x300;  // environment, tail, two file control blocks
inline constexpr std::uint16_t EXEC_NAME = 0x310;   // ASCIIZ
inline constexpr std::uint16_t EXEC_TAIL = 0x320;   // length, characters, CR
}  // namespace place

constexpr std::uint8_t LINE_SIZE = 128;  // 127 characters and the closing CR
constexpr std::uint16_t PSP_TAIL_LENGTH = 0x80;
constexpr std::uint16_t PSP_FIRST_FCB = 0x5C;
constexpr std::uint16_t PSP_SECOND_FCB = 0x6C;
constexpr std::uint16_t PROGRAM_NOT_FOUND = 2;

std::string upper_case(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

class Prompt {
public:
    explicit Prompt(Machine& m) : m_(m), psp_(m.cpu().ds) {}

    void run() {
        set_video_mode(m_, MODE_TEXT_80);
        std::string first = psp_text(PSP_TAIL_LENGTH);
        first.erase(0, first.find_first_not_of(" \t"));
        bool first_pending = !first.empty();
        for (;;) {
            show_prompt();
            std::string line;
            if (first_pending) {
                print_line(m_, first);
                line = first;
                first_pending = false;
            } else {
                line = read_line();
            }
            if (!run_command(line)) return;
        }
    }

private:
    std::uint8_t byte(std::uint16_t offset) { return m_.memory().read8(FarAddr{psp_, offset}); }
    void set_byte(std::uint16_t offset, std::uint8_t v) { m_.memory().write8(FarAddr{psp_, offset}, v); }
    void set_word(std::uint16_t offset, std::uint16_t v) { m_.memory().write16(FarAddr{psp_, offset}, v); }

    // A length byte and that many characters.
    std::string psp_text(std::uint16_t at) {
        std::string s;
        for (std::uint16_t i = 0; i < byte(at); ++i) s.push_back(static_cast<char>(byte(static_cast<std::uint16_t>(at + 1 + i))));
        return s;
    }

    std::uint8_t current_drive() { return call(m_, 0x21, 0x19).al(); }

    void show_prompt() {
        if (cursor_column(m_) != 0) print(m_, "\r\n");
        print(m_, std::string(1, static_cast<char>('A' + current_drive())) + ">");
    }

    std::string read_line() {
        set_byte(place::LINE, LINE_SIZE);
        m_.cpu().ds = psp_;
        m_.cpu().dx = place::LINE;
        call(m_, 0x21, 0x0A);
        print(m_, "\n");  // DOS ends the line with CR alone
        return psp_text(place::LINE + 1);
    }

    // False when the command ends the prompt.
    bool run_command(const std::string& line) {
        std::size_t start = 0;
        while (start < line.size() && is_blank(line[start])) ++start;
        std::size_t end = start;
        while (end < line.size() && !is_blank(line[end]) && line[end] != '/') ++end;
        std::string name = upper_case(line.substr(start, end - start));
        std::string tail = line.substr(end);
        bool tail_blank = tail.find_first_not_of(" \t") == std::string::npos;
        if (name.empty()) return true;
        if (name == "EXIT") return false;
        if (name == "CLS") {
            set_video_mode(m_, MODE_TEXT_80);
        } else if (name == "DIR") {
            list_directory();
        } else if (name.size() == 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])) && tail_blank) {
            change_drive(static_cast<std::uint8_t>(name[0] - 'A'));
        } else {
            run_program(name, tail);
        }
        return true;
    }

    void change_drive(std::uint8_t drive) {
        m_.cpu().set_dl(drive);
        call(m_, 0x21, 0x0E);
        if (current_drive() != drive) print_line(m_, "No such drive");
    }

    // Every file of the current drive: name and extension in columns, as the
    // directory search gives them, then their count.
    void list_directory() {
        m_.cpu().ds = psp_;
        m_.cpu().dx = place::DTA;
        call(m_, 0x21, 0x1A);
        set_byte(place::FCB, 0);
        for (std::uint16_t i = 1; i <= 11; ++i) set_byte(static_cast<std::uint16_t>(place::FCB + i), '?');
        for (std::uint16_t i = 12; i < 37; ++i) set_byte(static_cast<std::uint16_t>(place::FCB + i), 0);
        m_.cpu().dx = place::FCB;
        int count = 0;
        for (std::uint8_t function = 0x11; call(m_, 0x21, function).al() == 0; function = 0x12) {
            std::string entry;
            for (std::uint16_t i = 1; i <= 8; ++i) entry.push_back(static_cast<char>(byte(static_cast<std::uint16_t>(place::DTA + i))));
            entry.push_back(' ');
            for (std::uint16_t i = 9; i <= 11; ++i) entry.push_back(static_cast<char>(byte(static_cast<std::uint16_t>(place::DTA + i))));
            print_line(m_, entry);
            ++count;
            m_.cpu().ds = psp_;
            m_.cpu().dx = place::FCB;
        }
        if (count == 0) print_line(m_, "File not found");
        else print_line(m_, "    " + std::to_string(count) + " File(s)");
    }

    void run_program(const std::string& name, const std::string& tail) {
        for (std::uint16_t i = 0; i < name.size() && i < 15; ++i)
            set_byte(static_cast<std::uint16_t>(place::EXEC_NAME + i), static_cast<std::uint8_t>(name[i]));
        set_byte(static_cast<std::uint16_t>(place::EXEC_NAME + std::min<std::size_t>(name.size(), 15)), 0);
        std::size_t length = std::min<std::size_t>(tail.size(), 126);
        set_byte(place::EXEC_TAIL, static_cast<std::uint8_t>(length));
        for (std::uint16_t i = 0; i < length; ++i)
            set_byte(static_cast<std::uint16_t>(place::EXEC_TAIL + 1 + i), static_cast<std::uint8_t>(tail[i]));
        set_byte(static_cast<std::uint16_t>(place::EXEC_TAIL + 1 + length), '\r');
        set_word(place::EXEC_BLOCK, 0);
        set_word(place::EXEC_BLOCK + 2, place::EXEC_TAIL);
        set_word(place::EXEC_BLOCK + 4, psp_);
        set_word(place::EXEC_BLOCK + 6, PSP_FIRST_FCB);
        set_word(place::EXEC_BLOCK + 8, psp_);
        set_word(place::EXEC_BLOCK + 10, PSP_SECOND_FCB);
        set_word(place::EXEC_BLOCK + 12, psp_);

        Registers& r = m_.cpu();
        r.ds = r.es = psp_;
        r.dx = place::EXEC_NAME;
        r.bx = place::EXEC_BLOCK;
        r.set_al(0);
        const Registers& out = call(m_, 0x21, 0x4B);
        if (out.flag_set(flag::CARRY)) {
            print_line(m_, out.ax == PROGRAM_NOT_FOUND ? "Bad command or file name" : "Not enough memory");
            return;
        }
        // A program that leaves graphics on the screen gets the prompt's text back.
        std::uint8_t mode = video_mode(m_);
        if (mode != MODE_TEXT_80 && mode != 0x02) set_video_mode(m_, MODE_TEXT_80);
    }

    Machine& m_;
    std::uint16_t psp_;
};

}  // namespace

ProgramImage prompt_program() {
    ProgramImage p;
    p.name = PROMPT_NAME;
    p.load_paragraphs = 0x40;
    p.max_extra_paragraphs = 0;  // the rest of memory is for the programs it runs
    p.stack_segment = 0x30;
    p.stack_pointer = 0x100;
    p.entry_offset = 0;
    p.code = {{0, "command prompt", [](Machine& m) {
                   Prompt(m).run();
                   terminate(m, 0);
               }}};
    return p;
}

std::vector<ProgramImage> dos_programs() { return {prompt_program(), show_program(), demo_program()}; }

}  // namespace machine::programs
