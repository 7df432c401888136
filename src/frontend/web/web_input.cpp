#include "frontend/web/web_input.h"

#include "frontend/key_names.h"
#include "frontend/key_places.h"
#include "frontend/session.h"
#include "state/edit_modes.h"

namespace frontend {

namespace {

// The page's key events: a, the place's number in key_places(); b, the
// character the browser's layout gives the key (0: none); c, Ctrl (1) and Alt (2).
constexpr int CTRL_HELD = 1, ALT_HELD = 2;

std::optional<FramePoint> point_of(const web_page::PageEvent& event) {
    return frame_point_at(PictureRect{0, 0, event.c, event.d}, event.a, event.b);
}

}  // namespace

PageInput::PageInput(const Options& options, UnsavedWork& work, WindowNotes& notes)
    : keyboard_(options.keys), device_(options.device), work_(work), notes_(notes) {}

void PageInput::plug_into(machine::Machine& machine) {
    if (device_ == PointingDevice::pad) puck_.emplace(machine.game_port());
}

void PageInput::handle(const web_page::PageEvent& event, machine::Machine& machine, Session* session) {
    recorder_ = session ? session->recorder() : nullptr;
    machine_ = &machine;
    using Kind = web_page::PageEvent::Kind;
    switch (event.kind) {
    case Kind::key_down:
    case Kind::key_up: key(event, machine); break;
    case Kind::character: type_character(static_cast<char>(event.a), machine); break;
    case Kind::focus_lost:
        note_codes(keyboard_.release_all(machine), machine);
        if (puck_) puck_->lift();
        break;
    case Kind::pointer:
        if (!puck_) break;
        puck_->pointer_moved(point_of(event));
        work_.input(UnsavedWork::Input::moved);
        break;
    case Kind::pointer_off:
        if (puck_) puck_->lift();
        break;
    case Kind::button_down:
    case Kind::button_up: button(event.kind == Kind::button_down, point_of(event)); break;
    case Kind::touch_down: finger_down(point_of(event), session); break;
    case Kind::touch_up: finger_up(event.a != 0); break;
    case Kind::file_changed:
    case Kind::none: break;
    }
    note_game_port();
}

void PageInput::key(const web_page::PageEvent& event, machine::Machine& machine) {
    auto places = key_places();
    if (event.a < 0 || static_cast<std::size_t>(event.a) >= places.size()) return;
    HostKeyEvent key;
    key.place = places[static_cast<std::size_t>(event.a)];
    key.down = event.kind == web_page::PageEvent::Kind::key_down;
    if (event.b >= 0x20 && event.b <= 0x7E) key.character = static_cast<char>(event.b);
    key.ctrl = (event.c & CTRL_HELD) != 0;
    key.alt = (event.c & ALT_HELD) != 0;
    if (key.down) key_went_down(key.place.make_code);
    note_codes(keyboard_.deliver(machine, key), machine);
}

// As a script's `type` types it: pressed and released at once.
void PageInput::type_character(char character, machine::Machine& machine) {
    std::optional<TypedKey> typed = key_for_character(character);
    if (!typed) return;
    key_went_down(typed->scan_code);
    if (typed->shifted) send_key(machine, scan::LEFT_SHIFT, true);
    send_key(machine, typed->scan_code, true);
    send_key(machine, typed->scan_code, false);
    if (typed->shifted) send_key(machine, scan::LEFT_SHIFT, false);
}

void PageInput::send_key(machine::Machine& machine, std::uint8_t make_code, bool down) {
    if (deliver_key(machine, make_code, down) && recorder_) recorder_->key(machine.now(), make_code, down);
}

// The codes the host keyboard sent (a break code with bit 7 set).
void PageInput::note_codes(const std::vector<std::uint8_t>& codes, machine::Machine& machine) {
    if (!recorder_) return;
    for (std::uint8_t code : codes) recorder_->key(machine.now(), static_cast<std::uint8_t>(code & 0x7F), code < 0x80);
}

void PageInput::settle(bool keys_waiting) {
    if (!puck_) return;
    puck_->settle(keys_waiting);
    note_game_port();
}

// A tap presses the button and lets it go within one event: each is noted.
void PageInput::note_game_port() {
    if (recorder_ && machine_) recorder_->game_port(machine_->now(), machine_->game_port());
}

void PageInput::key_went_down(std::uint8_t make_code) {
    if (puck_) puck_->key_went_down();
    work_.key_pressed(make_code);
    notes_.key_pressed();
}

void PageInput::button(bool pressed, std::optional<FramePoint> at) {
    if (!puck_) return;
    puck_->button(pressed, at);
    note_game_port();
    work_.input(pressed ? UnsavedWork::Input::button_down : UnsavedWork::Input::button_up);
}

// A finger puts the puck where it touches. In Dot mode it draws while it
// stays down (the button held); elsewhere it only moves the cursor, and a
// tap is a click, which the game port holds until the program has read it.
void PageInput::finger_down(std::optional<FramePoint> at, Session* session) {
    if (!puck_) return;
    finger_ = at;
    puck_->pointer_moved(at);
    finger_holds_button_ = session && session->edit_screen_mode() == chroma::MODE_DOT;
    if (finger_holds_button_) button(true, at);
}

void PageInput::finger_up(bool tap) {
    if (!puck_) return;
    if (!finger_holds_button_ && tap) button(true, finger_);
    if (finger_holds_button_ || tap) button(false, finger_);
    finger_holds_button_ = false;
}

}  // namespace frontend
