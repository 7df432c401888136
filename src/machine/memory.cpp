/*
 * Builds words, far pointers and block operations out of single-byte accesses, so the wrap at 1 MB
 * applies to each byte on its own. The spans expose the storage directly, past that masking, and
 * so refuse a run that would need to wrap.
 */
#include "machine/memory.h"

#include <algorithm>
#include <stdexcept>

namespace machine {

// make_unique value-initialises the array: the memory starts out as zeros.
Memory::Memory() : bytes_(std::make_unique<Bytes>()) {}

std::uint16_t Memory::read16(std::uint32_t linear) const {
    // Low byte first: 34 12 reads as 0x1234. At 0xFFFFF the high byte comes from address 0.
    return static_cast<std::uint16_t>(read8(linear) | (read8(linear + 1) << 8));
}

void Memory::write16(std::uint32_t linear, std::uint16_t v) {
    write8(linear, static_cast<std::uint8_t>(v));
    write8(linear + 1, static_cast<std::uint8_t>(v >> 8));
}

FarAddr Memory::read_far(std::uint32_t linear) const { return {read16(linear + 2), read16(linear)}; }

void Memory::write_far(std::uint32_t linear, FarAddr a) {
    write16(linear, a.offset);
    write16(linear + 2, a.segment);
}

std::span<std::uint8_t> Memory::span(std::uint32_t linear, std::size_t count) {
    // Checking linear first keeps the unsigned SIZE - linear from underflowing.
    if (linear > SIZE || count > SIZE - linear) throw std::out_of_range("memory run crosses the 1 MB boundary");
    return {bytes_->b + linear, count};
}

std::span<const std::uint8_t> Memory::span(std::uint32_t linear, std::size_t count) const {
    if (linear > SIZE || count > SIZE - linear) throw std::out_of_range("memory run crosses the 1 MB boundary");
    return {bytes_->b + linear, count};
}

void Memory::move(std::uint32_t to, std::uint32_t from, std::size_t count) {
    // With to = from + 1, the first byte spreads over the whole run.
    for (std::size_t i = 0; i < count; ++i) write8(to + static_cast<std::uint32_t>(i), read8(from + static_cast<std::uint32_t>(i)));
}

void Memory::fill(std::uint32_t linear, std::size_t count, std::uint8_t value) {
    for (std::size_t i = 0; i < count; ++i) write8(linear + static_cast<std::uint32_t>(i), value);
}

}  // namespace machine
