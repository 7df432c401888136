#pragma once
// One run of the virtual PC as either frontend drives it: boots the PC with the
// command line's drives and memory, installs the virtual DOS's own programs and
// the ones given, runs CHROMA with the command tail, applies script events and
// takes snapshots.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frontend/bell_trace.h"
#include "frontend/options.h"
#include "frontend/script.h"
#include "machine/pc.h"
#include "platform/program.h"

namespace frontend {

// How a run ended.
struct RunOutcome {
    enum class Kind { program_ended, host_ended, reset, halted, fault };
    Kind kind = Kind::program_ended;
    int exit_code = 0;   // the program's, when it ended by itself
    std::string detail;  // what happened, for faults

    // The process's exit status for this outcome: a fault of the program or of
    // the virtual PC is an internal software error.
    int status() const { return kind == Kind::fault ? FAULT_STATUS : 0; }

    static constexpr int FAULT_STATUS = 70;
};

class Session {
public:
    Session(machine::Host& host, const Options& options, const std::vector<platform::ProgramDefinition>& programs);

    machine::VirtualPc& pc() { return *pc_; }
    machine::Machine& machine() { return pc_->machine(); }

    // Runs CHROMA with the command tail until it ends or the host ends the run;
    // a tail that installs it resident starts the virtual DOS's command
    // prompt instead, with CHROMA and the tail its first command line.
    RunOutcome run();

    // The virtual DOS's command prompt, or a program it runs, has the machine:
    // DOS runs a program other than CHROMA, and no copy of CHROMA has the
    // keyboard interrupt for its editor.
    bool at_prompt();

    // The edit mode (state/edit_modes.h) of the CHROMA whose editor has the
    // keyboard, while it shows the edit screen; none at the menu, at the
    // prompt, or with no editor.
    std::optional<std::uint8_t> edit_screen_mode();

    // An input event of a script, applied now.
    void apply(const ScriptEvent& event);
    // A snapshot of a script, or one of the command line's at the end of the run.
    void snapshot(ScriptEvent::Kind kind, const std::filesystem::path& file);
    void write_final_snapshots();

    // The PC's speaker rang, now; for --trace-bell, written at the end of the run.
    void bell_rang(machine::BellSource source);
    void write_bell_trace();

private:
    const Options& options_;
    BellTrace bells_;
    std::unique_ptr<machine::VirtualPc> pc_;
};

// The command line's script (an empty one without --script). A bad script is
// reported on standard error and gives nothing: the run must not start.
std::optional<Script> script_for(const Options& options);

// Runs the session to its end, writes the command line's snapshots (and
// whatever else `also_written` writes at the end) and reports what went
// wrong, if anything; returns the process's exit status.
int run_to_end(Session& session, const std::function<void()>& also_written = {});

// The virtual PC's DOS set up as the command line asks.
machine::DosConfig dos_config_for(const Options& options);

// The name under which the virtual DOS knows this program.
inline constexpr const char* PROGRAM_NAME = "CHROMA";

}  // namespace frontend
