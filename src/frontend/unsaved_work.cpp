/*
 * Input and finished DOS file operations meet in one flag, work_since_kept_: input sets it, and a
 * .BSV file written, renamed into place or read clears it through kept(), which also remembers the
 * name for the message. Script events go through the same two input methods as live input. Calls
 * must come in the order things happened, since the latest one decides the flag.
 */
#include "frontend/unsaved_work.h"

#include <algorithm>
#include <cctype>

#include "frontend/key_names.h"

namespace frontend {

namespace {

std::string upper_case(std::string text) {
    // Taken as unsigned char because toupper is undefined for a negative char.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

bool picture_file(const std::filesystem::path& file) { return upper_case(file.extension().string()) == ".BSV"; }

bool graphics_shown(const machine::Machine& machine) { return (machine.cga().mode() & machine::cga_mode::GRAPHICS) != 0; }

}  // namespace

void UnsavedWork::key_pressed(std::uint8_t make_code) {
    if (!modifies_other_keys(make_code)) work_since_kept_ = true;
}

void UnsavedWork::input(Input input) {
    switch (input) {
    case Input::button_down:
        button_held_ = true;
        work_since_kept_ = true;
        break;
    case Input::button_up: button_held_ = false; break;
    case Input::moved:
        if (button_held_) work_since_kept_ = true;
        break;
    }
}

void UnsavedWork::script_event(const ScriptEvent& event) {
    using Kind = ScriptEvent::Kind;
    switch (event.kind) {
    case Kind::key_down: key_pressed(event.scan_code); break;
    case Kind::button_down: input(Input::button_down); break;
    case Kind::button_up: input(Input::button_up); break;
    case Kind::pad:
    case Kind::pad_off:
    case Kind::stick: input(Input::moved); break;
    default: break;
    }
}

void UnsavedWork::file_done(const machine::Machine& machine, const machine::FileDone& done) {
    using Kind = machine::FileDone::Kind;
    switch (done.kind) {
    case Kind::written:
        // Noted whatever the extension: when A.TMP is written and then renamed to PIC.BSV, the
        // rename is what counts as the save.
        last_written_ = done.file;
        if (picture_file(done.file)) kept(done.file, true);
        break;
    case Kind::renamed:
        // Before the first write last_written_ is empty and equals no path, so the rename is
        // ignored.
        if (done.file != last_written_) break;
        last_written_ = done.new_path;
        if (picture_file(done.new_path)) kept(done.new_path, true);
        break;
    case Kind::read_whole:
        if (picture_file(done.file) && graphics_shown(machine)) kept(done.file, false);
        break;
    case Kind::printed: break;
    }
}

void UnsavedWork::kept(const std::filesystem::path& file, bool saved) {
    kept_ = Kept{upper_case(file.filename().string()), saved};
    // button_held_ stays as it is, so a drag that goes on past the save counts as new work at its
    // next move.
    work_since_kept_ = false;
}

std::string UnsavedWork::what_is_lost() const {
    if (!kept_) return "No picture was saved in this run: the picture on the screen will be lost.";
    return "What was done since " + kept_->name + " was " + (kept_->saved ? "saved" : "loaded") + " will be lost.";
}

}  // namespace frontend
