/*
 * Takes one run of the virtual PC from its options to the process's exit status. script_for
 * settles the options first, because a Session boots its PC from them and keeps only a reference.
 * run_to_end then calls Session::run, which turns whatever is thrown into a RunOutcome, and
 * afterwards writes the snapshots, the bell trace and the recording. During the run, script events
 * come in through Session::apply, which changes the keyboard, game port, clock or drive A and then
 * tells the recorder, if there is one.
 */
#include "frontend/session.h"

#include <algorithm>
#include <exception>
#include <iostream>
#include <utility>

#include "control/continuation.h"
#include "control/way_of_running.h"
#include "dos_programs/dos_programs.h"
#include "frontend/editor_record.h"
#include "frontend/game_port_calibration.h"
#include "machine/display/cga_renderer.h"
#include "machine/display/snapshots.h"
#include "machine/dos/dos_clock.h"
#include "machine/dos/dos_files.h"
#include "machine/dos/dos_names.h"

namespace frontend {

std::optional<Script> script_for(Options& options) {
    try {
        Script script = options.script ? load_script(*options.script) : Script{};
        // Assigned only once with_script_setup has returned, so setup lines that contradict the
        // command line leave the caller's options as they were.
        options = with_script_setup(options, script.setup);
        return script;
    } catch (const ScriptError& e) {
        std::cerr << "chromatoscribe: " << e.what() << '\n';
    } catch (const UsageError& e) {
        std::cerr << "chromatoscribe: " << options.script->string() << ": " << e.what() << '\n';
    }
    return std::nullopt;
}

std::optional<Script> script_for(const Options& options) {
    Options settled = options;
    // The other overload works on the copy and has already reported a bad script by the time it
    // returns.
    std::optional<Script> script = script_for(settled);
    const ScriptSetup& setup = script ? script->setup : ScriptSetup{};
    const bool changes = setup.tail || setup.device || setup.device_block || setup.memory_kb ||
                         std::any_of(setup.disk_space.begin(), setup.disk_space.end(), [](const auto& d) { return d.has_value(); });
    // A script that failed to load has an empty setup here, so its nullopt goes back without the
    // second message below.
    if (!changes) return script;
    std::cerr << "chromatoscribe: " << options.script->string() << ": this run cannot take the script's setup lines\n";
    return std::nullopt;
}

int run_to_end(Session& session, const std::function<void()>& also_written) {
    RunOutcome outcome = session.run();
    // A reset has exit status 0, so the general message below would say nothing about it.
    if (outcome.kind == RunOutcome::Kind::reset)
        std::cerr << "chromatoscribe: the virtual PC was reset (" << outcome.detail << "); the run ends\n";
    if (outcome.status() != 0) std::cerr << "chromatoscribe: " << outcome.detail << '\n';
    // Whatever ended the run, the snapshots show how it stood.
    try {
        // All of these share one try: the first write that throws skips those after it,
        // also_written included.
        session.write_final_snapshots();
        session.write_bell_trace();
        session.write_recording();
        if (also_written) also_written();
    } catch (const std::exception& e) {
        std::cerr << "chromatoscribe: " << e.what() << '\n';
        // The run's own failure outranks a failed write: a fault stays 70, while a run that ended
        // well but could not be written gives 1.
        return outcome.status() != 0 ? outcome.status() : 1;
    }
    return outcome.status();
}

machine::DosConfig dos_config_for(const Options& options) {
    machine::DosConfig config;
    config.drives = options.drives;
    config.disk_space = options.disk_space;
    config.memory_kb = options.memory_kb;
    machine::DateTime start = machine::dos_clock::host_now();
    // Takes the hundredths out and leaves zero, so that the next line can round to the nearest
    // second: 10:59:59 and 73 hundredths starts the clock at 11:00:00, with 49 hundredths it
    // starts at 10:59:59.
    const int hundredths = std::exchange(start.hundredths, 0);
    config.start_time = machine::dos_clock::advanced(start, hundredths >= 50 ? 100 : 0);
    return config;
}

// The options are held by reference and must outlive the session. pc_ is built before the body
// runs, which record_from_boot needs, since it reads the DOS clock.
Session::Session(machine::Host& host, const Options& options, const std::vector<platform::ProgramDefinition>& programs)
    : options_(options), pc_(std::make_unique<machine::VirtualPc>(host, dos_config_for(options))) {
    if (options_.record) record_from_boot();
    // The virtual DOS's own programs first: a program of the same name given here takes its place.
    for (const platform::ProgramDefinition& program : dos_programs::dos_programs()) platform::install_program(pc_->dos(), program);
    for (const platform::ProgramDefinition& program : programs) platform::install_program(pc_->dos(), program);
    // Nothing is plugged into the game port until an event says so.
    machine().game_port().set_axis(0, std::nullopt);
    machine().game_port().set_axis(1, std::nullopt);
}

// The handlers are tried in order, so those for specific types stand before std::exception, and
// the last one takes whatever is left.
RunOutcome Session::run() {
    using Kind = RunOutcome::Kind;
    try {
        // A resident copy needs something to come back to: the virtual DOS's
        // command prompt, where CHROMA is then typed with the tail.
        int code = resident_tail(options_.tail)
                       ? pc_->dos().run(dos_programs::PROMPT_NAME, std::string(PROGRAM_NAME) + options_.tail)
                       : pc_->dos().run(PROGRAM_NAME, options_.tail);
        // The exit code is kept in the outcome but does not become the process's status: a program
        // that ends with 3 still gives status 0.
        return {Kind::program_ended, code, {}};
    } catch (const ScriptError& e) {
        return {Kind::script_failed, 0, e.what()};
    } catch (const machine::MachineStop& stop) {
        switch (stop.reason) {
        case machine::MachineStop::Reason::host_ended: return {Kind::host_ended, 0, stop.detail};
        case machine::MachineStop::Reason::reset: return {Kind::reset, 0, stop.detail};
        case machine::MachineStop::Reason::halted: return {Kind::halted, 0, stop.detail};
        case machine::MachineStop::Reason::fault: return {Kind::fault, 0, stop.detail};
        }
    } catch (const chroma::Jump& jump) {
        const auto index = static_cast<std::size_t>(jump.to);
        // The index is compared with the table's size before the lookup, so a target outside it
        // gets a fixed text and no read past the end.
        std::string name = index < chroma::CONTINUATION_NAMES.size() ? std::string(chroma::CONTINUATION_NAMES[index])
                                                                     : "an unknown continuation";
        return {Kind::fault, 0, "a jump to " + name + " reached the top of the run"};
    } catch (const std::exception& e) {
        return {Kind::fault, 0, e.what()};
    } catch (...) {
        return {Kind::fault, 0, "an unknown exception reached the top of the run"};
    }
    // Reached only when a MachineStop carries a reason that the switch above does not list; every
    // other path has returned.
    return {Kind::fault, 0, "the run ended in an unknown way"};
}

// The editor test comes first because a resident copy can have the keyboard while DOS's current
// program is another one.
bool Session::at_prompt() {
    if (copy_in_control(*pc_)) return false;
    machine::Dos& dos = pc_->dos();
    // The current program is the one whose arena block starts at the current PSP. If no block
    // does, the answer is false.
    for (const machine::ArenaBlock& block : dos.arena())
        if (block.segment == dos.current_psp()) return block.program != PROGRAM_NAME;
    return false;
}

std::optional<std::uint8_t> Session::edit_screen_mode() {
    const chroma::EditorState* record = record_in_control(*pc_);
    // A record alone is not enough: with the CGA's graphics bit clear the edit screen is not
    // showing, and the mode in the record is withheld.
    if (!record || !(machine().cga().mode() & machine::cga_mode::GRAPHICS)) return std::nullopt;
    return record->current_mode;
}

// Cases that break go on to the recorder. Snapshots return before it, and an upload or delete that
// fails throws before it, so neither leaves a line in the recording.
void Session::apply(const ScriptEvent& event) {
    using Kind = ScriptEvent::Kind;
    machine::Machine& m = machine();
    switch (event.kind) {
    case Kind::key_down: m.keyboard().press(event.scan_code, m.now()); break;
    case Kind::key_up: m.keyboard().release(event.scan_code, m.now()); break;
    case Kind::pad:
    case Kind::stick:
        m.game_port().set_axis(0, event.x);
        m.game_port().set_axis(1, event.y);
        break;
    case Kind::pad_off:
        // Off is a count on both axes and not std::nullopt, which stands for an empty port. The
        // recorder knows a lifted pen by this same count.
        m.game_port().set_axis(0, PAD_OFF_COUNT);
        m.game_port().set_axis(1, PAD_OFF_COUNT);
        break;
    case Kind::button_down: m.game_port().set_button(0, true); break;
    case Kind::button_up: m.game_port().set_button(0, false); break;
    case Kind::clock: pc_->dos().set_date_time(event.clock); break;
    case Kind::upload: put_on_drive_a(event); break;
    case Kind::remove: remove_from_drive_a(event); break;
    case Kind::screenshot:
    case Kind::dump_vram:
    case Kind::dump_text: snapshot(event.kind, event.file); return;
    }
    // Must follow the change: for pad, stick and button events the recorder reads the new state
    // from the port, not from the event.
    if (recorder_) recorder_->event(m.now(), event, m.game_port());
}

namespace {

constexpr std::uint8_t DRIVE_A = 1;

// The name must be one that from_host_name can convert, since its result is dereferenced directly.
machine::dos_names::FcbName fcb_name_of(const std::string& dos_name) {
    return *machine::dos_names::from_host_name(dos_name);
}

}  // namespace

void Session::put_on_drive_a(const ScriptEvent& event) {
    if (!pc_->dos().files().put_from_host(DRIVE_A, fcb_name_of(event.dos_name), *event.bytes))
        throw ScriptLineFailed("drive A does not take " + event.dos_name + " (" + std::to_string(event.bytes->size()) +
                               " bytes): its disk is full or its folder refuses the file");
}

void Session::remove_from_drive_a(const ScriptEvent& event) {
    if (!pc_->dos().files().remove_from_host(DRIVE_A, fcb_name_of(event.dos_name)))
        throw ScriptLineFailed("drive A has no file " + event.dos_name + " to delete");
}

// Makes the recorder on the first call and returns the same one afterwards. The boot clock is read
// at that first call, so a call made later in the run would give the recording a wrong start.
SessionRecorder& Session::record_from_boot() {
    if (!recorder_) recorder_ = std::make_unique<SessionRecorder>(options_, pc_->dos().date_time());
    return *recorder_;
}

void Session::write_recording() {
    // A recorder can exist without --record, when a frontend asked for one itself; then nothing is
    // written here.
    if (options_.record && recorder_) recorder_->write(*options_.record, machine().now());
}

void Session::snapshot(ScriptEvent::Kind kind, const std::filesystem::path& file) {
    machine::Machine& m = machine();
    switch (kind) {
    case ScriptEvent::Kind::screenshot: machine::write_png(machine::render_frame(m.memory(), m.cga()), file); break;
    case ScriptEvent::Kind::dump_vram: machine::write_frame_buffer(m.memory(), file); break;
    case ScriptEvent::Kind::dump_text: machine::write_text_page(m.memory(), file); break;
    default: break;
    }
}

void Session::bell_rang(machine::BellSource source) { bells_.rang(machine().now(), source); }

void Session::write_bell_trace() {
    // Rings are collected whether or not a trace was asked for; the option decides only whether
    // they are written.
    if (options_.trace_bell) bells_.write(*options_.trace_bell);
}

void Session::write_final_snapshots() {
    // Each snapshot is independent of the others, but a failed write throws and drops the ones
    // below it.
    if (options_.screenshot) snapshot(ScriptEvent::Kind::screenshot, *options_.screenshot);
    if (options_.dump_vram) snapshot(ScriptEvent::Kind::dump_vram, *options_.dump_vram);
    if (options_.dump_text) snapshot(ScriptEvent::Kind::dump_text, *options_.dump_text);
}

}  // namespace frontend
