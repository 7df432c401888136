/*
 * Keeps two records about keys: whether the wait on the current place was already announced, and
 * which sent key numbers the foreground has yet to take.
 */
#include "frontend/key_wait.h"

namespace frontend {

std::optional<std::string> KeyWaitWatch::found_none(const std::string& place) {
    if (announced_ && place == place_) return std::nullopt;
    announced_ = true;
    place_ = place;
    return place_;
}

void KeysInFlight::sent(machine::KeyNumber last_before, machine::KeyNumber last, machine::Ticks at) {
    if (last > last_before) last_sent_at_ = at;
    // Equal numbers add nothing and leave the time alone.
    for (machine::KeyNumber n = last_before + 1; n <= last; ++n) numbers_.insert(n);
}

// The BIOS stores a keystroke in the interrupt that read its code.
void KeysInFlight::reached(machine::KeyNumber number, machine::KeyStage stage) {
    switch (stage) {
    case machine::KeyStage::read:
        if (numbers_.erase(number) != 0) last_read_ = number;
        break;
    case machine::KeyStage::stored:
        // The read erased this number; it returns until the keystroke is taken.
        if (number == last_read_) numbers_.insert(number);
        break;
    case machine::KeyStage::taken: numbers_.erase(number); break;
    }
}

}  // namespace frontend
