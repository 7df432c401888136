#include "frontend/window_notes.h"

namespace frontend {

namespace {

// Printable ASCII is the same in code page 437; anything else (a host file
// name in UTF-8, say) shows as '?'.
std::string in_code_page_437(std::string_view text) {
    std::string shown(text);
    for (char& c : shown)
        if (c < 0x20 || c > 0x7E) c = '?';
    return shown;
}

}  // namespace

void WindowNotes::note(std::string_view text, machine::Ticks now) { show(in_code_page_437(text), now + NOTE_TIME, false); }

void WindowNotes::place_shown(std::string_view place, machine::Ticks now) {
    if (!hint_to_come_ || place != "edit screen") return;
    hint_to_come_ = false;
    show(std::string(HINT), now + HINT_TIME, true);
}

void WindowNotes::key_pressed() {
    if (hint_standing_) show({}, 0, false);
}

const std::string& WindowNotes::at(machine::Ticks now) {
    if (!text_.empty() && now >= until_) show({}, 0, false);
    return text_;
}

void WindowNotes::show(std::string text, machine::Ticks until, bool hint) {
    text_ = std::move(text);
    until_ = until;
    hint_standing_ = hint && !text_.empty();
}

}  // namespace frontend
