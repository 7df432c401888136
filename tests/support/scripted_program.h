#pragma once
// The real program as a user's script drives it, in this process: headless on
// the virtual clock, drive A a folder of the test's, and the virtual DOS told
// which faults its drives meet. After the run the text page, the frame buffer
// and the program's own record can be read.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "control/context.h"
#include "frontend/headless/headless_host.h"
#include "frontend/session.h"
#include "machine/dos/dos_faults.h"

namespace testing_support {

class ScriptedProgram {
public:
    // `more_options` are command-line options after --headless and --drive.
    ScriptedProgram(const std::filesystem::path& drive_a, const std::string& script, const machine::DiskFaults& faults = {},
                    const std::vector<std::string>& more_options = {});
    ScriptedProgram(const ScriptedProgram&) = delete;
    ScriptedProgram& operator=(const ScriptedProgram&) = delete;

    frontend::RunOutcome run();

    // Row `row` of the text page, blanks at its end left out.
    std::string row(int row);
    std::vector<std::uint8_t> frame_buffer();
    // The record of the copy of the program that ran; nothing once none is in memory.
    std::optional<chroma::Context> program();

private:
    frontend::Options options_;
    frontend::HeadlessHost host_;
    frontend::Session session_;
};

// From the menu: I, the option's key and a branch's (script lines such as
// "type p\nkey F8"), N for a new name, the name, Enter; then `after` (such as
// the answer to the question over a file).
std::string io_with_new_name(const std::string& choices, const std::string& name, const std::string& after = "");
// The banner's time, then `body`.
std::string from_the_menu(const std::string& body);
// Keys of the edit screen, a script line each, 60 ms apart; "confirm" presses
// and lets go of the Space bar, a pass each.
std::string edit_keys(const std::string& keys);
// From the menu, "+" to the edit screen, then edit_keys(`keys`).
std::string edit_script(const std::string& keys);

// A folder's files and what each holds, for telling that nothing changed.
using FolderFiles = std::vector<std::pair<std::string, std::vector<std::uint8_t>>>;
FolderFiles files_in(const std::filesystem::path& folder);

}  // namespace testing_support
