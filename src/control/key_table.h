#pragma once
// A screen's keys and what each does, one entry a key ({key, action}): the
// key list that choose_key reads is made from the table, so that no key can
// lack its action, nor an action its key. Each table states its count and
// that every action is there, so that an entry left out is a build error
// naming the table.

#include <array>
#include <cstddef>
#include <cstdint>

#include "state/table_checks.h"

namespace chroma {

// The keys of the table, in its order: a key's index is its entry's.
template <typename Entry, std::size_t N>
constexpr std::array<std::uint8_t, N> keys_of(const std::array<Entry, N>& table) {
    std::array<std::uint8_t, N> keys{};
    for (std::size_t i = 0; i < N; ++i) keys[i] = table[i].key;
    return keys;
}

template <typename Entry, std::size_t N>
constexpr bool every_action_given(const std::array<Entry, N>& table) {
    return none_null(table, [](const Entry& entry) { return entry.action; });
}

}  // namespace chroma
