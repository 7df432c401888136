/*
 * Routines are kept in a map ordered by linear address, so 0040:0000 and 0000:0400 reach the same
 * entry.
 */
#include "machine/routine_table.h"

#include <utility>

namespace machine {

void RoutineTable::add(FarAddr at, std::string name, Routine routine) {
    // A routine already at this address is replaced.
    entries_[at.linear()] = Entry{std::move(name), std::move(routine)};
}

void RoutineTable::remove_range(std::uint32_t first, std::uint32_t end) {
    // first must not lie above end, as erase needs its iterators in order.
    entries_.erase(entries_.lower_bound(first), entries_.lower_bound(end));
}

const Routine* RoutineTable::find(FarAddr at) const {
    auto it = entries_.find(at.linear());
    // The pointer leads into the map and dangles once remove_range erases the entry.
    return it == entries_.end() ? nullptr : &it->second.routine;
}

std::string RoutineTable::name_at(FarAddr at) const {
    auto it = entries_.find(at.linear());
    return it == entries_.end() ? std::string{} : it->second.name;
}

}  // namespace machine
