// The command prompt: 80 x 25 colour text, the current drive's letter and ">",
// a line read with DOS's buffered input, then the command it names. Its own
// commands are the table below and a drive letter with a colon; any other
// name is run as a program with the rest of the line, exactly as typed, for
// its command tail.

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <string_view>

#include "dos_programs/console.h"
#include "dos_programs/dos_programs.h"
#include "dos_programs/prompt.h"
#include "platform/bios_video.h"
#include "platform/cpu.h"
#include "platform/dos.h"
#include "platform/memory.h"

namespace dos_programs {

namespace {

namespace dos = platform::dos;
namespace video = platform::bios_video;
namespace place = prompt_place;

constexpr std::string_view GREETING = "Type HELP for the commands.";

static_assert(place::EXEC_BLOCK + dos::exec_block::BYTES <= place::EXEC_NAME, "the parameter block ends before the name");

using CommandHandler = void (*)(Pc& pc, std::uint16_t segment, std::string_view arguments);

struct BuiltIn {
    std::string_view name;
    std::string_view usage;  // as HELP shows it; empty: HELP does not list it
    std::string_view summary;
    CommandHandler run;      // none: the command only ends the prompt
    bool ends_prompt = false;
};

void help(Pc& pc, std::uint16_t segment, std::string_view arguments);

constexpr auto BUILT_INS = std::to_array<BuiltIn>({
    {"DIR", "DIR", "lists the files of the current drive",
     [](Pc& pc, std::uint16_t segment, std::string_view) { list_files(pc, segment); }},
    {"DEL", "DEL NAME", "deletes the files NAME matches; ? and * are wildcards", delete_files},
    {"REN", "REN OLD NEW", "renames the files OLD matches to NEW", rename_files},
    {"CLS", "CLS", "clears the screen", [](Pc& pc, std::uint16_t, std::string_view) { video::set_mode(pc, video::MODE_TEXT_80X25); }},
    {"EXIT", "EXIT", "ends the prompt", nullptr, true},
    {"HELP", "HELP or ?", "lists these commands", help},
    {"?", "", "", help},
});

// What HELP lists after the built-in commands: what else the prompt takes,
// the programs that come with it, and the key a resident program answers to.
struct HelpLine {
    std::string_view usage, summary;
};
constexpr auto MORE_HELP = std::to_array<HelpLine>({
    {"A:, B:, ...", "makes that drive the current one"},
    {"SHOW NAME", "shows the picture file NAME (.BSV when no extension is typed)"},
    {"DEMO", "draws columns of colour across the screen until Esc"},
    {"NAME TAIL", "runs the program NAME with the rest of the line for its tail"},
    {"Ctrl+Alt+=", "the hot key of a resident program; so is Ctrl+Alt+keypad Plus"},
});

// HELP's first column is this wide; a line stays short of the screen's 80
// columns, so that it ends where the next begins.
constexpr std::size_t USAGE_WIDTH = 17;
constexpr std::size_t help_line_length(std::string_view usage, std::string_view summary) {
    return std::max(USAGE_WIDTH, usage.size() + 1) + summary.size();
}
static_assert(std::all_of(BUILT_INS.begin(), BUILT_INS.end(),
                          [](const BuiltIn& c) { return help_line_length(c.usage, c.summary) < 80; }));
static_assert(std::all_of(MORE_HELP.begin(), MORE_HELP.end(),
                          [](const HelpLine& l) { return help_line_length(l.usage, l.summary) < 80; }));

void print_help_line(Pc& pc, std::string_view usage, std::string_view summary) {
    std::string line(usage);
    line.resize(help_line_length(usage, {}), ' ');
    print_line(pc, line.append(summary));
}

void help(Pc& pc, std::uint16_t, std::string_view) {
    for (const BuiltIn& command : BUILT_INS)
        if (!command.usage.empty()) print_help_line(pc, command.usage, command.summary);
    for (const HelpLine& line : MORE_HELP) print_help_line(pc, line.usage, line.summary);
}

std::string upper_case(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

class Prompt {
public:
    explicit Prompt(Pc& pc) : pc_(pc), psp_(platform::cpu::registers(pc).ds) {}

    void run() {
        video::set_mode(pc_, video::MODE_TEXT_80X25);
        print_line(pc_, GREETING);
        std::string first = psp_text(dos::psp_field::COMMAND_TAIL_LENGTH);
        first.erase(0, first.find_first_not_of(" \t"));
        bool first_pending = !first.empty();
        for (;;) {
            show_prompt();
            std::string line;
            if (first_pending) {
                print_line(pc_, first);
                line = first;
                first_pending = false;
            } else {
                line = read_line(pc_, at(place::LINE), PROMPT_LINE_SIZE);
            }
            if (!run_command(line)) return;
        }
    }

private:
    FarPtr at(int offset) const { return {psp_, static_cast<std::uint16_t>(offset)}; }
    std::uint8_t byte(int offset) { return platform::memory::read8(pc_, at(offset)); }
    void set_byte(int offset, std::uint8_t v) { platform::memory::write8(pc_, at(offset), v); }

    // A length byte and that many characters.
    std::string psp_text(int from) {
        std::string s;
        for (int i = 0; i < byte(from); ++i) s.push_back(static_cast<char>(byte(from + 1 + i)));
        return s;
    }

    void show_prompt() {
        if (video::read_cursor(pc_).column != 0) print(pc_, "\r\n");
        print(pc_, std::string(1, static_cast<char>('A' + dos::current_drive(pc_))) + ">");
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
        for (const BuiltIn& command : BUILT_INS) {
            if (command.name != name) continue;
            if (command.run) command.run(pc_, psp_, tail);
            return !command.ends_prompt;
        }
        if (name.size() == 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])) && tail_blank) {
            change_drive(static_cast<std::uint8_t>(name[0] - 'A'));
        } else {
            run_program(name, tail);
        }
        return true;
    }

    void change_drive(std::uint8_t drive) {
        dos::select_drive(pc_, drive);
        if (dos::current_drive(pc_) != drive) print_line(pc_, "No such drive");
    }

    void run_program(const std::string& name, const std::string& tail) {
        for (std::uint16_t i = 0; i < name.size() && i < 15; ++i) set_byte(place::EXEC_NAME + i, static_cast<std::uint8_t>(name[i]));
        set_byte(place::EXEC_NAME + static_cast<int>(std::min<std::size_t>(name.size(), 15)), 0);
        std::size_t length = std::min<std::size_t>(tail.size(), 126);
        set_byte(place::EXEC_TAIL, static_cast<std::uint8_t>(length));
        for (std::uint16_t i = 0; i < length; ++i) set_byte(place::EXEC_TAIL + 1 + i, static_cast<std::uint8_t>(tail[i]));
        set_byte(place::EXEC_TAIL + 1 + static_cast<int>(length), '\r');
        platform::memory::write16(pc_, at(place::EXEC_BLOCK + dos::exec_block::ENVIRONMENT), 0);
        platform::memory::write_far(pc_, at(place::EXEC_BLOCK + dos::exec_block::COMMAND_TAIL), at(place::EXEC_TAIL));
        platform::memory::write_far(pc_, at(place::EXEC_BLOCK + dos::exec_block::FIRST_FCB), at(dos::psp_field::FIRST_FCB));
        platform::memory::write_far(pc_, at(place::EXEC_BLOCK + dos::exec_block::SECOND_FCB), at(dos::psp_field::SECOND_FCB));

        if (const auto error = dos::load_and_execute(pc_, at(place::EXEC_NAME), at(place::EXEC_BLOCK))) {
            print_line(pc_, *error == dos::EXEC_FILE_NOT_FOUND ? "Bad command or file name" : "Not enough memory");
            return;
        }
        // A program that leaves graphics on the screen gets the prompt's text back.
        const std::uint8_t mode = video::read_mode(pc_);
        if (mode != video::MODE_TEXT_80X25 && mode != video::MODE_TEXT_80X25_BLACK_AND_WHITE)
            video::set_mode(pc_, video::MODE_TEXT_80X25);
    }

    Pc& pc_;
    std::uint16_t psp_;
};

}  // namespace

platform::ProgramDefinition prompt_program() {
    // The rest of memory is for the programs it runs.
    return one_routine_program(PROMPT_NAME, 0x40, 0x30, "command prompt", [](Pc& pc) {
        Prompt(pc).run();
        dos::terminate_with_return_code(pc, 0);
    });
}

}  // namespace dos_programs
