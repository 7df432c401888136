/*
 * Forwards the program's far-address accesses to the machine's memory. Block operations work on
 * linear addresses, while bytes and address_of first check that the run stays inside its segment.
 */
#include "platform/memory.h"

#include <stdexcept>

#include "machine/machine.h"

namespace platform::memory {

namespace {
machine::Memory& mem(Pc& pc) { return pc.machine().memory(); }
}  // namespace

std::uint8_t read8(Pc& pc, FarPtr at) { return mem(pc).read8(at); }
void write8(Pc& pc, FarPtr at, std::uint8_t value) { mem(pc).write8(at, value); }
std::uint16_t read16(Pc& pc, FarPtr at) { return mem(pc).read16(at); }
void write16(Pc& pc, FarPtr at, std::uint16_t value) { mem(pc).write16(at, value); }
FarPtr read_far(Pc& pc, FarPtr at) { return mem(pc).read_far(at.linear()); }
void write_far(Pc& pc, FarPtr at, FarPtr value) { mem(pc).write_far(at.linear(), value); }

void move(Pc& pc, FarPtr to, FarPtr from, std::size_t count) { mem(pc).move(to.linear(), from.linear(), count); }
void fill(Pc& pc, FarPtr at, std::size_t count, std::uint8_t value) { mem(pc).fill(at.linear(), count, value); }

void exchange(Pc& pc, FarPtr a, FarPtr b, std::size_t count) {
    // Both runs are checked before the first swap, so a run that crosses its segment's end throws
    // with neither area changed.
    auto first = bytes(pc, a, count);
    auto second = bytes(pc, b, count);
    for (std::size_t i = 0; i < count; ++i) std::swap(first[i], second[i]);
}

std::span<std::uint8_t> bytes(Pc& pc, FarPtr at, std::size_t count) {
    // The sum is made in size_t so that it cannot wrap at 16 bits: offset 0xFFF0 with 0x10 bytes
    // gives 0x10000 and passes, 0x11 bytes throws.
    if (std::size_t{at.offset} + count > 0x10000) throw std::out_of_range("memory run crosses its segment's end");
    return mem(pc).span(at.linear(), count);
}

std::byte* address_of(Pc& pc, FarPtr at, std::size_t size) {
    return reinterpret_cast<std::byte*>(bytes(pc, at, size).data());
}

}  // namespace platform::memory
