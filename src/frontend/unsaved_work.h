#pragma once
// Whether ending the run may lose work, and what to say when it may. Work is
// any input that reached the PC: a key pressed (but Shift, Ctrl, Alt and the
// locks, which change nothing by themselves), a button pressed, the pad or the
// stick moved with its button held. A picture file that DOS wrote whole,
// or read whole onto the graphics screen, keeps the picture as it stood: the
// work before it is not lost. (Load Picture reads its file onto the graphics
// screen; Form Load reads one behind the menu's text, into the form buffer,
// and leaves the picture as it was.) A save over a file is written under a
// name of its own and then takes the file's name: the file written whole is
// followed through the rename.
//
// The window and the web page share it; the virtual PC tells of the files
// (machine::FileDone), the frontend of the input.

#include <filesystem>
#include <optional>
#include <string>

#include "frontend/script.h"
#include "machine/host.h"
#include "machine/machine.h"

namespace frontend {

class UnsavedWork {
public:
    enum class Input { button_down, button_up, moved };

    // The PC key with this make code went down.
    void key_pressed(std::uint8_t make_code);
    void input(Input input);
    // An event of a script (a macro in the window), applied to the PC.
    void script_event(const ScriptEvent& event);
    void file_done(const machine::Machine& machine, const machine::FileDone& done);

    // Something reached the PC since a picture file was last kept whole.
    bool may_be_lost() const { return work_since_kept_; }
    // What ending the run now loses: the work since which file, or the picture.
    std::string what_is_lost() const;
    // The question before ending the run.
    std::string question() const { return "Quit Chromatoscribe? " + what_is_lost(); }

private:
    struct Kept {
        std::string name;  // as DOS names it
        bool saved;        // written, not loaded
    };
    void kept(const std::filesystem::path& file, bool saved);

    std::optional<Kept> kept_;
    std::optional<std::filesystem::path> last_written_;
    bool work_since_kept_ = false;
    bool button_held_ = false;
};

}  // namespace frontend
