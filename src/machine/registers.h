#pragma once
// The 8086's register file as the virtual PC keeps it for the program it runs.
// The C++ routines that stand for code read and write it exactly as machine code
// would: arguments of BIOS and DOS calls go in, results come out.

#include <cstdint>

namespace machine {

namespace flag {
inline constexpr std::uint16_t CARRY = 0x0001;
inline constexpr std::uint16_t ZERO = 0x0040;
inline constexpr std::uint16_t TRAP = 0x0100;
inline constexpr std::uint16_t INTERRUPT = 0x0200;
inline constexpr std::uint16_t DIRECTION = 0x0800;
// Bits that read as 1 on an 8086/8088 whatever is written.
inline constexpr std::uint16_t ALWAYS_SET = 0xF002;
}  // namespace flag

struct Registers {
    std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
    std::uint16_t si = 0, di = 0, bp = 0, sp = 0;
    std::uint16_t ds = 0, es = 0, ss = 0, cs = 0;
    std::uint16_t ip = 0;
    std::uint16_t flags = flag::ALWAYS_SET;

    static constexpr std::uint8_t high(std::uint16_t r) { return static_cast<std::uint8_t>(r >> 8); }
    static constexpr std::uint8_t low(std::uint16_t r) { return static_cast<std::uint8_t>(r); }
    static constexpr void set_high(std::uint16_t& r, std::uint8_t v) { r = static_cast<std::uint16_t>((r & 0x00FF) | (v << 8)); }
    static constexpr void set_low(std::uint16_t& r, std::uint8_t v) { r = static_cast<std::uint16_t>((r & 0xFF00) | v); }

    std::uint8_t ah() const { return high(ax); }
    std::uint8_t al() const { return low(ax); }
    std::uint8_t bh() const { return high(bx); }
    std::uint8_t bl() const { return low(bx); }
    std::uint8_t ch() const { return high(cx); }
    std::uint8_t cl() const { return low(cx); }
    std::uint8_t dh() const { return high(dx); }
    std::uint8_t dl() const { return low(dx); }
    void set_ah(std::uint8_t v) { set_high(ax, v); }
    void set_al(std::uint8_t v) { set_low(ax, v); }
    void set_bh(std::uint8_t v) { set_high(bx, v); }
    void set_bl(std::uint8_t v) { set_low(bx, v); }
    void set_ch(std::uint8_t v) { set_high(cx, v); }
    void set_cl(std::uint8_t v) { set_low(cx, v); }
    void set_dh(std::uint8_t v) { set_high(dx, v); }
    void set_dl(std::uint8_t v) { set_low(dx, v); }

    bool flag_set(std::uint16_t f) const { return (flags & f) != 0; }
    void set_flag(std::uint16_t f, bool on) { flags = static_cast<std::uint16_t>(on ? (flags | f) : (flags & ~f)); }

    bool operator==(const Registers&) const = default;
};

}  // namespace machine
