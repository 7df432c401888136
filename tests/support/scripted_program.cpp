/*
 * Builds a headless session from a drive folder and a script's text, runs it, and reads the screen
 * and the program's record back out of the virtual machine. The constructor parses the options and
 * the script, ties host and session together and hands the disk faults to the virtual DOS, all
 * before run() starts the session. The free functions put script text together from smaller
 * pieces, with waits between the keys, and list a folder's files for comparison.
 */
#include "support/scripted_program.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

#include "control/memory_layout.h"
#include "control/program_memory.h"
#include "frontend/programs.h"
#include "startup/chroma_program.h"

namespace testing_support {

namespace {

frontend::Options options_for(const std::filesystem::path& drive_a, const std::vector<std::string>& more) {
    std::vector<std::string> arguments{"--headless", "--drive", "A=" + drive_a.string()};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return frontend::parse_command_line(arguments);
}

frontend::Script script_of(const std::string& text) {
    std::istringstream in(text);
    return frontend::parse_script(in, "test");
}

}  // namespace

ScriptedProgram::ScriptedProgram(const std::filesystem::path& drive_a, const std::string& script,
                                 const machine::DiskFaults& faults, const std::vector<std::string>& more_options)
    : options_(options_for(drive_a, more_options)),
      host_(script_of(script)),
      session_(host_, options_, frontend::programs_for(options_)) {
    // The session takes the host in its constructor, so the host can be given the session only
    // afterwards.
    host_.attach(session_);
    session_.pc().dos().set_disk_faults(faults);
}

frontend::RunOutcome ScriptedProgram::run() { return session_.run(); }

std::string ScriptedProgram::row(int row) {
    auto page = session_.machine().memory().frame_buffer();
    std::string text;
    // A cell is a character and its attribute, so a row takes 160 bytes: row 2, column 3 is read
    // at 326.
    for (int column = 0; column < 80; ++column) text += static_cast<char>(page[static_cast<std::size_t>(row * 160 + column * 2)]);
    // In a blank row the search gives npos, and npos + 1 wraps to 0, so the whole text goes.
    return text.erase(text.find_last_not_of(' ') + 1);
}

std::vector<std::uint8_t> ScriptedProgram::frame_buffer() {
    auto bytes = session_.machine().memory().frame_buffer();
    return {bytes.begin(), bytes.end()};
}

std::optional<chroma::Context> ScriptedProgram::program() {
    for (const machine::ArenaBlock& block : session_.pc().dos().arena())
        if (block.program == chroma::PROGRAM_FILE_NAME) {
            platform::Pc pc(session_.machine());
            return chroma::context_at(pc, static_cast<std::uint16_t>(block.segment + chroma::layout::DATA_PARAGRAPH));
        }
    return std::nullopt;
}

std::string io_with_new_name(const std::string& choices, const std::string& name, const std::string& after) {
    std::string script = "type i\nwait 60ms\n";
    std::istringstream lines(choices);
    for (std::string line; std::getline(lines, line);) script += line + "\nwait 60ms\n";
    return script + "type n\nwait 60ms\ntype " + name + "\nwait 60ms\nkey Enter\nwait 300ms\n" + after;
}

std::string from_the_menu(const std::string& body) { return "wait 4s\n" + body; }

std::string edit_keys(const std::string& keys) {
    std::string script;
    std::istringstream lines(keys);
    for (std::string line; std::getline(lines, line);)
        script += line == "confirm" ? "down Space\nwait 100ms\nup Space\nwait 100ms\n" : line + "\nwait 60ms\n";
    return script;
}

std::string edit_script(const std::string& keys) { return from_the_menu("type +\nwait 100ms\n" + edit_keys(keys)); }

FolderFiles files_in(const std::filesystem::path& folder) {
    FolderFiles files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        files.emplace_back(entry.path().filename().string(),
                           std::vector<std::uint8_t>{std::istreambuf_iterator<char>(in), {}});
    }
    // A directory iterator promises no order, so sorting by name is what lets two listings of an
    // unchanged folder compare equal.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace testing_support
