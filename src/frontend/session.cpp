#include "frontend/session.h"

#include <exception>
#include <iostream>

#include "control/continuation.h"
#include "control/way_of_running.h"
#include "dos_programs/dos_programs.h"
#include "frontend/editor_record.h"
#include "frontend/game_port_calibration.h"
#include "machine/display/cga_renderer.h"
#include "machine/display/snapshots.h"

namespace frontend {

std::optional<Script> script_for(const Options& options) {
    try {
        return options.script ? load_script(*options.script) : Script{};
    } catch (const ScriptError& e) {
        std::cerr << "chromatoscribe: " << e.what() << '\n';
        return std::nullopt;
    }
}

int run_to_end(Session& session, const std::function<void()>& also_written) {
    RunOutcome outcome = session.run();
    if (outcome.kind == RunOutcome::Kind::reset)
        std::cerr << "chromatoscribe: the virtual PC was reset (" << outcome.detail << "); the run ends\n";
    if (outcome.status() != 0) std::cerr << "chromatoscribe: " << outcome.detail << '\n';
    // Whatever ended the run, the snapshots show how it stood.
    try {
        session.write_final_snapshots();
        session.write_bell_trace();
        if (also_written) also_written();
    } catch (const std::exception& e) {
        std::cerr << "chromatoscribe: " << e.what() << '\n';
        return outcome.status() != 0 ? outcome.status() : 1;
    }
    return outcome.status();
}

machine::DosConfig dos_config_for(const Options& options) {
    machine::DosConfig config;
    config.drives = options.drives;
    config.disk_space = options.disk_space;
    config.memory_kb = options.memory_kb;
    return config;
}

Session::Session(machine::Host& host, const Options& options, const std::vector<platform::ProgramDefinition>& programs)
    : options_(options), pc_(std::make_unique<machine::VirtualPc>(host, dos_config_for(options))) {
    // The virtual DOS's own programs first: a program of the same name given here takes its place.
    for (const platform::ProgramDefinition& program : dos_programs::dos_programs()) platform::install_program(pc_->dos(), program);
    for (const platform::ProgramDefinition& program : programs) platform::install_program(pc_->dos(), program);
    // Nothing is plugged into the game port until an event says so.
    machine().game_port().set_axis(0, std::nullopt);
    machine().game_port().set_axis(1, std::nullopt);
}

RunOutcome Session::run() {
    using Kind = RunOutcome::Kind;
    try {
        // A resident copy needs something to come back to: the virtual DOS's
        // command prompt, where CHROMA is then typed with the tail.
        int code = resident_tail(options_.tail)
                       ? pc_->dos().run(dos_programs::PROMPT_NAME, std::string(PROGRAM_NAME) + options_.tail)
                       : pc_->dos().run(PROGRAM_NAME, options_.tail);
        return {Kind::program_ended, code, {}};
    } catch (const machine::MachineStop& stop) {
        switch (stop.reason) {
        case machine::MachineStop::Reason::host_ended: return {Kind::host_ended, 0, stop.detail};
        case machine::MachineStop::Reason::reset: return {Kind::reset, 0, stop.detail};
        case machine::MachineStop::Reason::halted: return {Kind::halted, 0, stop.detail};
        case machine::MachineStop::Reason::fault: return {Kind::fault, 0, stop.detail};
        }
    } catch (const chroma::Jump& jump) {
        const auto index = static_cast<std::size_t>(jump.to);
        std::string name = index < chroma::CONTINUATION_NAMES.size() ? std::string(chroma::CONTINUATION_NAMES[index])
                                                                     : "an unknown continuation";
        return {Kind::fault, 0, "a jump to " + name + " reached the top of the run"};
    } catch (const std::exception& e) {
        return {Kind::fault, 0, e.what()};
    } catch (...) {
        return {Kind::fault, 0, "an unknown exception reached the top of the run"};
    }
    return {Kind::fault, 0, "the run ended in an unknown way"};
}

bool Session::at_prompt() {
    if (copy_in_control(*pc_)) return false;
    machine::Dos& dos = pc_->dos();
    for (const machine::ArenaBlock& block : dos.arena())
        if (block.segment == dos.current_psp()) return block.program != PROGRAM_NAME;
    return false;
}

std::optional<std::uint8_t> Session::edit_screen_mode() {
    const chroma::EditorState* record = record_in_control(*pc_);
    if (!record || !(machine().cga().mode() & machine::cga_mode::GRAPHICS)) return std::nullopt;
    return record->current_mode;
}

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
        m.game_port().set_axis(0, PAD_OFF_COUNT);
        m.game_port().set_axis(1, PAD_OFF_COUNT);
        break;
    case Kind::button_down: m.game_port().set_button(0, true); break;
    case Kind::button_up: m.game_port().set_button(0, false); break;
    case Kind::clock: pc_->dos().set_date_time(event.clock); break;
    case Kind::screenshot:
    case Kind::dump_vram:
    case Kind::dump_text: snapshot(event.kind, event.file); break;
    }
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
    if (options_.trace_bell) bells_.write(*options_.trace_bell);
}

void Session::write_final_snapshots() {
    if (options_.screenshot) snapshot(ScriptEvent::Kind::screenshot, *options_.screenshot);
    if (options_.dump_vram) snapshot(ScriptEvent::Kind::dump_vram, *options_.dump_vram);
    if (options_.dump_text) snapshot(ScriptEvent::Kind::dump_text, *options_.dump_text);
}

}  // namespace frontend
