#pragma once
// The 1 MB real-mode address space: the interrupt vector table at 0, the BIOS
// data area at 0x400, conventional memory below 0xA0000 and the colour adapter's
// 16 KB frame buffer at 0xB8000. Addresses wrap at 1 MB as on an 8088.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>

#include "machine/types.h"

namespace machine {

inline constexpr std::uint16_t BIOS_DATA_SEGMENT = 0x0040;
inline constexpr std::uint16_t FRAME_BUFFER_SEGMENT = 0xB800;
inline constexpr std::uint32_t FRAME_BUFFER_BYTES = 0x4000;

class Memory {
public:
    static constexpr std::uint32_t SIZE = 1u << 20;

    Memory();

    std::uint8_t read8(std::uint32_t linear) const { return bytes_->b[linear & (SIZE - 1)]; }
    void write8(std::uint32_t linear, std::uint8_t v) { bytes_->b[linear & (SIZE - 1)] = v; }
    std::uint16_t read16(std::uint32_t linear) const;
    void write16(std::uint32_t linear, std::uint16_t v);
    FarAddr read_far(std::uint32_t linear) const;
    void write_far(std::uint32_t linear, FarAddr a);

    std::uint8_t read8(FarAddr a) const { return read8(a.linear()); }
    void write8(FarAddr a, std::uint8_t v) { write8(a.linear(), v); }
    std::uint16_t read16(FarAddr a) const { return read16(a.linear()); }
    void write16(FarAddr a, std::uint16_t v) { write16(a.linear(), v); }

    // A run of bytes that does not cross the 1 MB boundary; throws std::out_of_range otherwise.
    std::span<std::uint8_t> span(std::uint32_t linear, std::size_t count);
    std::span<const std::uint8_t> span(std::uint32_t linear, std::size_t count) const;
    std::span<std::uint8_t> span(FarAddr a, std::size_t count) { return span(a.linear(), count); }

    // Copies that behave like the 8086's block move: byte by byte upwards, so that
    // overlapping moves give what the processor would give.
    void move(std::uint32_t to, std::uint32_t from, std::size_t count);
    void fill(std::uint32_t linear, std::size_t count, std::uint8_t value);

    // A plain record kept in the address space itself (a program's data area).
    // The place is aligned to its paragraph, so any record of ordinary fields fits.
    template <class T>
    T* object_at(std::uint32_t linear) {
        return std::launder(reinterpret_cast<T*>(span(linear, sizeof(T)).data()));
    }
    template <class T>
    T* construct_at(std::uint32_t linear) {
        return ::new (static_cast<void*>(span(linear, sizeof(T)).data())) T{};
    }

    std::span<const std::uint8_t> frame_buffer() const {
        return span(std::uint32_t{FRAME_BUFFER_SEGMENT} << 4, FRAME_BUFFER_BYTES);
    }
    std::span<std::uint8_t> frame_buffer() {
        return span(std::uint32_t{FRAME_BUFFER_SEGMENT} << 4, FRAME_BUFFER_BYTES);
    }

private:
    struct alignas(64) Bytes {
        std::uint8_t b[SIZE];
    };
    std::unique_ptr<Bytes> bytes_;
};

}  // namespace machine
