#pragma once
// What an interrupt handler saves on entry and puts back before it returns:
// the registers the services it calls may change. The flags come back with the
// return from the interrupt itself.

#include <cstdint>

#include "platform/cpu.h"

namespace chroma {

struct SavedRegisters {
    std::uint16_t ax, bx, cx, dx, si, di, bp, ds, es;
};

inline SavedRegisters save_registers(platform::Pc& pc) {
    const platform::Registers& r = platform::cpu::registers(pc);
    return {r.ax, r.bx, r.cx, r.dx, r.si, r.di, r.bp, r.ds, r.es};
}

inline void restore_registers(platform::Pc& pc, const SavedRegisters& s) {
    platform::Registers& r = platform::cpu::registers(pc);
    r.ax = s.ax, r.bx = s.bx, r.cx = s.cx, r.dx = s.dx, r.si = s.si, r.di = s.di, r.bp = s.bp, r.ds = s.ds, r.es = s.es;
}

}  // namespace chroma
