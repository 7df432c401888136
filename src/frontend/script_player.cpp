#include "frontend/script_player.h"

namespace frontend {

machine::Ticks ScriptPlayer::time_of_next() const {
    return used_up() ? machine::TICKS_NEVER : start_ + script_.events[next_].at;
}

void ScriptPlayer::deliver_due_input(Session& session, machine::Ticks now) {
    while (has_due_event(now) && !script_.events[next_].is_snapshot()) session.apply(script_.events[next_++]);
}

bool ScriptPlayer::take_due_snapshot(Session& session, machine::Ticks now) {
    if (!has_due_event(now) || !script_.events[next_].is_snapshot()) return false;
    session.apply(script_.events[next_++]);
    return true;
}

}  // namespace frontend
