#pragma once
// The real-mode address space: bytes, words, block moves and the program's own
// records kept in its memory.

#include <cstddef>
#include <cstdint>
#include <new>
#include <span>

#include "platform/pc.h"

namespace platform::memory {

std::uint8_t read8(Pc& pc, FarPtr at);
void write8(Pc& pc, FarPtr at, std::uint8_t value);
std::uint16_t read16(Pc& pc, FarPtr at);
void write16(Pc& pc, FarPtr at, std::uint16_t value);
FarPtr read_far(Pc& pc, FarPtr at);
void write_far(Pc& pc, FarPtr at, FarPtr value);

// REP MOVSB from `from` to `to`.
void move(Pc& pc, FarPtr to, FarPtr from, std::size_t count);
void fill(Pc& pc, FarPtr at, std::size_t count, std::uint8_t value);
// REPE CMPSB-like byte exchange of two areas, byte by byte.
void exchange(Pc& pc, FarPtr a, FarPtr b, std::size_t count);
// Direct access to a run of memory that lies within one segment.
std::span<std::uint8_t> bytes(Pc& pc, FarPtr at, std::size_t count);

std::byte* address_of(Pc& pc, FarPtr at, std::size_t size);

// A record of the program's kept in its own memory at a paragraph boundary.
template <class T>
T& object_at(Pc& pc, FarPtr at) {
    return *std::launder(reinterpret_cast<T*>(address_of(pc, at, sizeof(T))));
}
template <class T>
T& construct_at(Pc& pc, FarPtr at) {
    return *::new (static_cast<void*>(address_of(pc, at, sizeof(T)))) T{};
}

// Where a field of a record kept at `base` lies.
template <class T, class F>
FarPtr address_of_field(FarPtr base, const T& record, const F& field) {
    auto distance = reinterpret_cast<const std::byte*>(&field) - reinterpret_cast<const std::byte*>(&record);
    return {base.segment, static_cast<std::uint16_t>(base.offset + distance)};
}

}  // namespace platform::memory
