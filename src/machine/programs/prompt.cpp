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

#include "machine/programs/dos_programs.h"
#include "machine/programs/program_calls.h"
#include "machine/programs/prompt.h"

namespace machine::programs {

namespace {

namespace place = prompt_place;

constexpr std::uint16_t PSP_TAIL_LENGTH = 0x80;
constexpr std::uint16_t PSP_FIRST_FCB = 0x5C;
constexpr std::uint16_t PSP_SECOND_FCB = 0x6C;
constexpr std::uint16_t PROGRAM_NOT_FOUND = 2;

constexpr std::string_view GREETING = "Type HELP for the commands.";

using CommandHandler = void (*)(Machine& m, std::uint16_t segment, std::string_view arguments);

struct BuiltIn {
    std::string_view name;
    std::string_view usage;  // as HELP shows it; empty: HELP does not list it
    std::string_view summary;
    CommandHandler run;      // none: the command only ends the prompt
    bool ends_prompt = false;
};

void help(Machine& m, std::uint16_t segment, std::string_view arguments);

constexpr std::array<BuiltIn, 7> BUILT_INS{{
    {"DIR", "DIR", "lists the files of the current drive",
     [](Machine& m, std::uint16_t segment, std::string_view) { list_files(m, segment); }},
    {"DEL", "DEL NAME", "deletes the files NAME matches; ? and * are wildcards", delete_files},
    {"REN", "REN OLD NEW", "renames the files OLD matches to NEW", rename_files},
    {"CLS", "CLS", "clears the screen", [](Machine& m, std::uint16_t, std::string_view) { set_video_mode(m, MODE_TEXT_80); }},
    {"EXIT", "EXIT", "ends the prompt", nullptr, true},
    {"HELP", "HELP or ?", "lists these commands", help},
    {"?", "", "", help},
}};

// What HELP lists after the built-in commands: what else the prompt takes,
// the programs that come with it, and the key a resident program answers to.
struct HelpLine {
    std::string_view usage, summary;
};
constexpr std::array<HelpLine, 5> MORE_HELP{{
    {"A:, B:, ...", "makes that drive the current one"},
    {"SHOW NAME", "shows the picture file NAME (.BSV when no extension is typed)"},
    {"DEMO", "draws columns of colour across the screen until Esc"},
    {"NAME TAIL", "runs the program NAME with the rest of the line for its tail"},
    {"Ctrl+Alt+=", "the hot key of a resident program; so is Ctrl+Alt+keypad Plus"},
}};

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

void print_help_line(Machine& m, std::string_view usage, std::string_view summary) {
    std::string line(usage);
    line.resize(help_line_length(usage, {}), ' ');
    print_line(m, line.append(summary));
}

void help(Machine& m, std::uint16_t, std::string_view) {
    for (const BuiltIn& command : BUILT_INS)
        if (!command.usage.empty()) print_help_line(m, command.usage, command.summary);
    for (const HelpLine& line : MORE_HELP) print_help_line(m, line.usage, line.summary);
}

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
        print_line(m_, GREETING);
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
                line = read_line(m_, FarAddr{psp_, place::LINE}, PROMPT_LINE_SIZE);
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
            if (command.run) command.run(m_, psp_, tail);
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
        m_.cpu().set_dl(drive);
        call(m_, 0x21, 0x0E);
        if (current_drive() != drive) print_line(m_, "No such drive");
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
