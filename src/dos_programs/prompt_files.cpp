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

#include "dos_programs/console.h"
#include "dos_programs/prompt.h"
#include "platform/dos.h"
#include "platform/memory.h"

namespace dos_programs {

namespace {

namespace dos = platform::dos;
namespace fcb_field = platform::dos::fcb_field;
namespace place = prompt_place;

constexpr std::uint16_t NAME_FIELDS = fcb_field::NAME_LENGTH + fcb_field::EXTENSION_LENGTH;  // after the drive byte
// A rename's block: the old name where a block has its name, the new one
// further on; the byte before the new name is where its parse leaves a drive.
constexpr std::uint16_t RENAME_NEW_NAME = fcb_field::NEW_NAME - fcb_field::NAME;
static_assert(place::FCB + fcb_field::BYTES <= place::DTA, "the control block ends before the transfer area");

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
    FileCommands(Pc& pc, std::uint16_t segment) : pc_(pc), segment_(segment) {}

    void list() {
        clear_block();
        for (int i = 0; i < NAME_FIELDS; ++i) set_byte(place::FCB + fcb_field::NAME + i, '?');
        set_transfer_area();
        int count = 0;
        for (bool found = dos::search_first(pc_, block()) == dos::FCB_OK; found;
             found = dos::search_next(pc_, block()) == dos::FCB_OK) {
            print_line(pc_, found_name());
            ++count;
        }
        if (count == 0) print_line(pc_, FILE_NOT_FOUND);
        else print_line(pc_, "    " + std::to_string(count) + " File(s)");
    }

    void remove(std::string_view arguments) {
        const auto names = split_at_blanks(arguments);
        if (names.size() != 1) {
            print_line(pc_, names.empty() ? "Required parameter missing" : PARAMETER_COUNT);
            return;
        }
        clear_block();
        const Parse parsed = parse(names[0], place::FCB);
        if (parsed != Parse::name) {
            print_line(pc_, parsed == Parse::no_drive ? BAD_DRIVE : FILE_NOT_FOUND);
            return;
        }
        if (names_every_file() && !sure()) return;
        if (dos::delete_file(pc_, block()) == dos::FCB_OK) return;
        // The delete fails alike for no such file and for a disk that may not be written.
        set_transfer_area();
        print_line(pc_, dos::search_first(pc_, block()) == dos::FCB_OK ? "Access denied" : FILE_NOT_FOUND);
    }

    void rename(std::string_view arguments) {
        const auto names = split_at_blanks(arguments);
        if (names.size() != 2) {
            print_line(pc_, PARAMETER_COUNT);
            return;
        }
        clear_block();
        const Parse old_name = parse(names[0], place::FCB);
        const Parse new_name = parse(names[1], place::FCB + RENAME_NEW_NAME);
        if (old_name == Parse::no_drive || new_name == Parse::no_drive) {
            print_line(pc_, BAD_DRIVE);
            return;
        }
        if (old_name != Parse::name || new_name != Parse::name || dos::rename_file(pc_, block()) != dos::FCB_OK)
            print_line(pc_, RENAME_FAILED);
    }

private:
    FarPtr at(int offset) const { return {segment_, static_cast<std::uint16_t>(offset)}; }
    FarPtr block() const { return at(place::FCB); }
    std::uint8_t byte(int offset) { return platform::memory::read8(pc_, at(offset)); }
    void set_byte(int offset, std::uint8_t v) { platform::memory::write8(pc_, at(offset), v); }

    void clear_block() { platform::memory::fill(pc_, block(), fcb_field::BYTES, 0); }

    void set_transfer_area() { dos::set_transfer_address(pc_, at(place::DTA)); }

    // Function 29h over `text` alone, into the name at `name_block`.
    Parse parse(std::string_view text, int name_block) {
        for (std::size_t i = 0; i < text.size(); ++i)
            set_byte(place::NAME_TEXT + static_cast<int>(i), static_cast<std::uint8_t>(text[i]));
        set_byte(place::NAME_TEXT + static_cast<int>(text.size()), '\r');
        const dos::ParsedName parsed = dos::parse_file_name(pc_, at(place::NAME_TEXT), at(name_block), 0);
        if (parsed.result == dos::PARSE_NO_SUCH_DRIVE) return Parse::no_drive;
        if (parsed.end.offset != place::NAME_TEXT + text.size()) return Parse::not_a_name;
        return Parse::name;
    }

    bool names_every_file() {
        for (int i = 0; i < NAME_FIELDS; ++i)
            if (byte(place::FCB + fcb_field::NAME + i) != '?') return false;
        return true;
    }

    // Asked again until the answer is Y or N, in either case.
    bool sure() {
        for (;;) {
            print(pc_, "Are you sure (Y/N)?");
            const std::string answer = read_line(pc_, at(place::LINE), PROMPT_LINE_SIZE);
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
        for (int i = 0; i < NAME_FIELDS; ++i) {
            if (i == fcb_field::NAME_LENGTH) entry.push_back(' ');
            entry.push_back(static_cast<char>(byte(place::DTA + fcb_field::NAME + i)));
        }
        return entry;
    }

    Pc& pc_;
    std::uint16_t segment_;
};

}  // namespace

void list_files(Pc& pc, std::uint16_t segment) { FileCommands(pc, segment).list(); }
void delete_files(Pc& pc, std::uint16_t segment, std::string_view arguments) { FileCommands(pc, segment).remove(arguments); }
void rename_files(Pc& pc, std::uint16_t segment, std::string_view arguments) { FileCommands(pc, segment).rename(arguments); }

}  // namespace dos_programs
