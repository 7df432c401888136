#pragma once
// The person's input on the page, to the PC, as the window gives its own: a
// key goes through the host keyboard (host_keyboard.h: by the character the
// browser's layout gives it, Ctrl+Alt+= the hot key too); a character the
// page types (its key strip, a phone's own keyboard) as the US key and Shift
// that type it; the mouse is the pad's puck (pad_puck.h), lifted by any key;
// a finger is the puck too. What reaches the PC is work that may be lost
// (unsaved_work.h), and the first key takes the hint away (window_notes.h).
// The session's recorder, when it has one, notes each code the keyboard is
// sent and each change of the game port, at the PC's time.

#include <optional>
#include <vector>

#include "frontend/host_keyboard.h"
#include "frontend/options.h"
#include "frontend/pad_puck.h"
#include "frontend/session_recorder.h"
#include "frontend/picture_geometry.h"
#include "frontend/unsaved_work.h"
#include "frontend/web/web_page.h"
#include "frontend/window_notes.h"
#include "machine/machine.h"

namespace frontend {

class Session;

class PageInput {
public:
    PageInput(const Options& options, UnsavedWork& work, WindowNotes& notes);

    // Plugs the pad in, its puck lifted, when the program is set up for it.
    void plug_into(machine::Machine& machine);
    // What the puck held back goes when it may (pad_puck.h; `keys_waiting`:
    // keys the program has not taken yet).
    void settle(bool keys_waiting);
    bool holding_input() const { return puck_ && puck_->holding_input(); }

    // One event of the page's queue. The session tells a finger whether the
    // edit screen is in Dot mode; the page tells whether a finger's touch was
    // a tap (page/input.js).
    void handle(const web_page::PageEvent& event, machine::Machine& machine, Session* session);

private:
    void key(const web_page::PageEvent& event, machine::Machine& machine);
    void type_character(char character, machine::Machine& machine);
    void key_went_down(std::uint8_t make_code);
    void send_key(machine::Machine& machine, std::uint8_t make_code, bool down);
    void note_codes(const std::vector<std::uint8_t>& codes, machine::Machine& machine);
    void button(bool pressed, std::optional<FramePoint> at);
    void note_game_port();
    void finger_down(std::optional<FramePoint> at, Session* session);
    void finger_up(bool tap);

    HostKeyboard keyboard_;
    PointingDevice device_;
    UnsavedWork& work_;
    WindowNotes& notes_;
    std::optional<PadPuck> puck_;
    std::optional<FramePoint> finger_;  // where the finger came down, or last moved to
    bool finger_holds_button_ = false;
    // While an event is handled: the session's recorder (none: no recording) and its machine.
    SessionRecorder* recorder_ = nullptr;
    machine::Machine* machine_ = nullptr;
};

}  // namespace frontend
