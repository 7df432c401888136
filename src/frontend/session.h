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
#include "frontend/session_recorder.h"
#include "machine/pc.h"
#include "platform/program.h"

namespace frontend {

// How a run ended.
struct RunOutcome {
    enum class Kind { program_ended, host_ended, reset, halted, fault, script_failed };
    Kind kind = Kind::program_ended;
    int exit_code = 0;   // the program's, when it ended by itself
    std::string detail;  // what happened, for faults

    // The process's exit status for this outcome: a fault of the program or of
    // the virtual PC is an internal software error; a script's line that could
    // not be carried out (a delete of a file not there) is the script's.
    int status() const { return kind == Kind::fault ? FAULT_STATUS : kind == Kind::script_failed ? 1 : 0; }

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

    // An input event of a script, applied now. Throws ScriptLineFailed for an
    // upload that drive A refuses or a delete of a file it does not have.
    void apply(const ScriptEvent& event);

    // Keeps the session's input from boot on, as a script (session_recorder.h):
    // asked for before the run. The input a frontend hands the PC itself
    // (not through apply) it notes there too.
    SessionRecorder& record_from_boot();
    SessionRecorder* recorder() { return recorder_.get(); }
    // Writes what the recorder kept to --record's file, if one was asked for.
    void write_recording();
    // A snapshot of a script, or one of the command line's at the end of the run.
    void snapshot(ScriptEvent::Kind kind, const std::filesystem::path& file);
    void write_final_snapshots();

    // The PC's speaker rang, now; for --trace-bell, written at the end of the run.
    void bell_rang(machine::BellSource source);
    void write_bell_trace();

private:
    void put_on_drive_a(const ScriptEvent& event);
    void remove_from_drive_a(const ScriptEvent& event);

    const Options& options_;
    BellTrace bells_;
    std::unique_ptr<machine::VirtualPc> pc_;
    std::unique_ptr<SessionRecorder> recorder_;
};

// A script's line that the PC's drives would not carry out, met as it played.
class ScriptLineFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The command line's script (an empty one without --script), its setup lines
// put into `options`. A bad script, or setup lines that the command line
// contradicts, is reported on standard error and gives nothing: the run must
// not start.
std::optional<Script> script_for(Options& options);
// The same for a run whose options are settled: a script with setup lines
// that would change them is refused.
std::optional<Script> script_for(const Options& options);

// Runs the session to its end, writes the command line's snapshots (and
// whatever else `also_written` writes at the end) and reports what went
// wrong, if anything; returns the process's exit status.
int run_to_end(Session& session, const std::function<void()>& also_written = {});

// The virtual PC's DOS set up as the command line asks, its clock starting
// at the host's time to the whole second (a recording's clock line holds that).
machine::DosConfig dos_config_for(const Options& options);

// The name under which the virtual DOS knows this program.
inline constexpr const char* PROGRAM_NAME = "CHROMA";

}  // namespace frontend
