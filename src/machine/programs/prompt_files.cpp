// DIR, DEL and REN as a DOS program of the time makes them, with file control
// blocks: a typed name parsed by function 29h, the files found by 11h and
// 12h, deleted by 13h and renamed by 17h. A name reaches no further than DOS
// lets any program's name reach, its drive's folder; and a typed name that
// the parse does not take whole (a path, "..") names no file at all, so that
// no part of it is taken for a name of its own.

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "machine/programs/program_calls.h"
#include "machine/programs/prompt.h"

namespace machine::programs {

namespace {

namespace place = prompt_place;

constexpr std::uint8_t DOS = 0x21;
constexpr std::uint8_t FCB_OK = 0x00;
constexpr std::uint8_t PARSE_NO_DRIVE = 0xFF;
constexpr std::uint16_t FCB_BYTES = 37;
constexpr std::uint16_t NAME_LENGTH = 8;
constexpr std::uint16_t NAME_FIELDS = 11;  // 8 of name, 3 of extension, after the drive byte
// A rename's block: the old name where a block has its name, the new one 16
// bytes further on; the byte before the new name is where its parse leaves a drive.
constexpr std::uint16_t RENAME_NEW_NAME = 0x10;
constexpr std::uint16_t FOUND_NAME = 1;  // after the drive byte of a found entry

constexpr std::string_view FILE_NOT_FOUND = "File not found";
constexpr std::string_view RENAME_FAILED = "Duplicate file name or File not found";
constexpr std::string_view BAD_DRIVE = "Invalid drive specification";
constexpr std::string_view PARAMETER_COUNT = "Invalid number of parameters";

enum class Parse {
    name,        // the whole text is a name
    no_drive,    // with a drive letter that is not there
    not_a_name,  // the parse stopped short of the end of the text
};

std::vector<std::string_view> split_at_blanks(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while ((at = text.find_first_not_of(" \t", at)) != std::string_view::npos) {
        std::size_t end = std::min(text.find_first_of(" \t", at), text.size());
        words.push_back(text.substr(at, end - at));
        at = end;
    }
    return words;
}

class FileCommands {
public:
    FileCommands(Machine& m, std::uint16_t segment) : m_(m), segment_(segment) {}

    void list() {
        clear_block();
        for (std::uint16_t i = 1; i <= NAME_FIELDS; ++i) set_byte(static_cast<std::uint16_t>(place::FCB + i), '?');
        set_transfer_area();
        int count = 0;
        for (std::uint8_t function = 0x11; fcb_call(function) == FCB_OK; function = 0x12) {
            print_line(m_, found_name());
            ++count;
        }
        if (count == 0) print_line(m_, FILE_NOT_FOUND);
        else print_line(m_, "    " + std::to_string(count) + " File(s)");
    }

    void remove(std::string_view arguments) {
        const auto names = split_at_blanks(arguments);
        if (names.size() != 1) {
            print_line(m_, names.empty() ? "Required parameter missing" : PARAMETER_COUNT);
            return;
        }
        clear_block();
        const Parse parsed = parse(names[0], place::FCB);
        if (parsed != Parse::name) {
            print_line(m_, parsed == Parse::no_drive ? BAD_DRIVE : FILE_NOT_FOUND);
            return;
        }
        if (names_every_file() && !sure()) return;
        if (fcb_call(0x13) == FCB_OK) return;
        // The delete fails alike for no such file and for a disk that may not be written.
        set_transfer_area();
        print_line(m_, fcb_call(0x11) == FCB_OK ? "Access denied" : FILE_NOT_FOUND);
    }

    void rename(std::string_view arguments) {
        const auto names = split_at_blanks(arguments);
        if (names.size() != 2) {
            print_line(m_, PARAMETER_COUNT);
            return;
        }
        clear_block();
        const Parse old_name = parse(names[0], place::FCB);
        const Parse new_name = parse(names[1], static_cast<std::uint16_t>(place::FCB + RENAME_NEW_NAME));
        if (old_name == Parse::no_drive || new_name == Parse::no_drive) {
            print_line(m_, BAD_DRIVE);
            return;
        }
        if (old_name != Parse::name || new_name != Parse::name || fcb_call(0x17) != FCB_OK) print_line(m_, RENAME_FAILED);
    }

private:
    std::uint8_t byte(std::uint16_t offset) { return m_.memory().read8(FarAddr{segment_, offset}); }
    void set_byte(std::uint16_t offset, std::uint8_t v) { m_.memory().write8(FarAddr{segment_, offset}, v); }

    void clear_block() {
        for (std::uint16_t i = 0; i < FCB_BYTES; ++i) set_byte(static_cast<std::uint16_t>(place::FCB + i), 0);
    }

    // Function `function` on the block; AL.
    std::uint8_t fcb_call(std::uint8_t function) {
        m_.cpu().ds = segment_;
        m_.cpu().dx = place::FCB;
        return call(m_, DOS, function).al();
    }

    void set_transfer_area() {
        m_.cpu().ds = segment_;
        m_.cpu().dx = place::DTA;
        call(m_, DOS, 0x1A);
    }

    // Function 29h over `text` alone, into the name at `block`.
    Parse parse(std::string_view text, std::uint16_t block) {
        for (std::uint16_t i = 0; i < text.size(); ++i)
            set_byte(static_cast<std::uint16_t>(place::NAME_TEXT + i), static_cast<std::uint8_t>(text[i]));
        set_byte(static_cast<std::uint16_t>(place::NAME_TEXT + text.size()), '\r');
        Registers& r = m_.cpu();
        r.ds = r.es = segment_;
        r.si = place::NAME_TEXT;
        r.di = block;
        r.set_al(0);
        const Registers& out = call(m_, DOS, 0x29);
        if (out.al() == PARSE_NO_DRIVE) return Parse::no_drive;
        if (out.si != place::NAME_TEXT + text.size()) return Parse::not_a_name;
        return Parse::name;
    }

    bool names_every_file() {
        for (std::uint16_t i = 1; i <= NAME_FIELDS; ++i)
            if (byte(static_cast<std::uint16_t>(place::FCB + i)) != '?') return false;
        return true;
    }

    // Asked again until the answer is Y or N, in either case.
    bool sure() {
        for (;;) {
            print(m_, "Are you sure (Y/N)?");
            const std::string answer = read_line(m_, FarAddr{segment_, place::LINE}, PROMPT_LINE_SIZE);
            const std::size_t first = answer.find_first_not_of(" \t");
            if (first == std::string::npos) continue;
            const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(answer[first])));
            if (c == 'Y') return true;
            if (c == 'N') return false;
        }
    }

    // Name and extension of the entry found, apart by a blank.
    std::string found_name() {
        std::string entry;
        for (std::uint16_t i = 0; i < NAME_FIELDS; ++i) {
            if (i == NAME_LENGTH) entry.push_back(' ');
            entry.push_back(static_cast<char>(byte(static_cast<std::uint16_t>(place::DTA + FOUND_NAME + i))));
        }
        return entry;
    }

    Machine& m_;
    std::uint16_t segment_;
};

}  // namespace

void list_files(Machine& m, std::uint16_t segment) { FileCommands(m, segment).list(); }
void delete_files(Machine& m, std::uint16_t segment, std::string_view arguments) { FileCommands(m, segment).remove(arguments); }
void rename_files(Machine& m, std::uint16_t segment, std::string_view arguments) { FileCommands(m, segment).rename(arguments); }

}  // namespace machine::programs
