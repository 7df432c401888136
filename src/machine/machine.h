#pragma once
// The virtual PC's hardware and its processor's control flow: memory, register
// file, interrupt vectors and the routines behind them, the interrupt
// controller, the timer tick, the keyboard and its interface, the game port,
// the colour adapter's registers and the graphics printer.
//
// The foreground is whatever routine runs; hardware interrupts are taken only at
// its service points (every port access, software interrupt and pause), which
// is where a real PC could have been interrupted as well, and which keeps every
// run deterministic.

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "machine/cga.h"
#include "machine/game_port.h"
#include "machine/host.h"
#include "machine/keyboard.h"
#include "machine/memory.h"
#include "machine/pic.h"
#include "machine/printer.h"
#include "machine/registers.h"
#include "machine/routine_table.h"
#include "machine/stop.h"
#include "machine/types.h"

namespace machine {

namespace port {
inline constexpr std::uint16_t PIC_COMMAND = 0x20;
inline constexpr std::uint16_t PIC_MASK = 0x21;
inline constexpr std::uint16_t KEYBOARD_DATA = 0x60;
inline constexpr std::uint16_t KEYBOARD_PORT_B = 0x61;
inline constexpr std::uint16_t GAME_PORT = 0x201;
inline constexpr std::uint16_t CRTC_INDEX = 0x3D4;
inline constexpr std::uint16_t CRTC_DATA = 0x3D5;
inline constexpr std::uint16_t CGA_MODE = 0x3D8;
inline constexpr std::uint16_t CGA_COLOUR = 0x3D9;
inline constexpr std::uint16_t CGA_STATUS = 0x3DA;
}  // namespace port

class Machine {
public:
    explicit Machine(Host& host);
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    Host& host() { return host_; }
    Memory& memory() { return memory_; }
    const Memory& memory() const { return memory_; }
    Registers& cpu() { return cpu_; }
    const Registers& cpu() const { return cpu_; }
    RoutineTable& routines() { return routines_; }
    Pic& pic() { return pic_; }
    Keyboard& keyboard() { return keyboard_; }
    KeyboardController& keyboard_controller() { return keyboard_controller_; }
    GamePort& game_port() { return game_port_; }
    Cga& cga() { return cga_; }
    const Cga& cga() const { return cga_; }
    Printer& printer() { return printer_; }
    // A page of the printer's (Printer::print); the host is told of the file it wrote.
    PrintResult print_page(std::span<const std::uint8_t, FRAME_BUFFER_BYTES> picture, std::uint8_t mode_control,
                           std::uint8_t colour_select);

    // --- interrupt vectors and control flow ---
    FarAddr vector(std::uint8_t n) const { return memory_.read_far(std::uint32_t{n} * 4); }
    void set_vector(std::uint8_t n, FarAddr a) { memory_.write_far(std::uint32_t{n} * 4, a); }

    // INT n from the foreground: a service point, then flags, CS and IP are
    // pushed, interrupts disabled, and the routine the vector names runs; its
    // return pops them again (IRET).
    void interrupt(std::uint8_t n);
    // PUSHF, CALL FAR: how a handler passes an interrupt on to the one it replaced.
    void call_as_interrupt(FarAddr target);
    // CALL FAR ... RETF.
    void call_far(FarAddr target);
    // Within a routine entered by an interrupt: hand these flag bits back to the
    // caller as they are now (RETF 2), instead of the ones the return restores.
    void return_flags(std::uint16_t mask) { result_flags_mask_ |= mask; }

    void push(std::uint16_t value);
    std::uint16_t pop();

    void disable_interrupts() { cpu_.set_flag(flag::INTERRUPT, false); }
    void enable_interrupts() { cpu_.set_flag(flag::INTERRUPT, true); }
    bool interrupts_enabled() const { return cpu_.flag_set(flag::INTERRUPT); }

    // --- ports ---
    std::uint8_t in(std::uint16_t port);
    void out(std::uint16_t port, std::uint8_t value);
    // A program's tight loop of reads of the game port until every bit of
    // `mask` reads 0: the reads it makes, at most `limit` (nullopt when the
    // bits had not fallen by then). The loop costs no time of its own.
    std::optional<std::uint32_t> read_game_port_until_clear(std::uint8_t mask, std::uint32_t limit);

    // --- time ---
    Ticks now() const { return host_.now(); }
    // A point at which pending interrupts are taken (if the interrupt flag allows).
    void service();
    // Lets `duration` pass; interrupts are taken meanwhile.
    void pause(Ticks duration);
    // Lets time pass until `ready` holds. `waiting_for_key` tells the host the
    // foreground is blocked on the keyboard.
    void idle_until(const std::function<bool()>& ready, bool waiting_for_key);
    void idle_until(const std::function<bool()>& ready, const Wait& wait);
    // HLT: with interrupts enabled, waits for the next one; with them disabled the
    // processor stops for good and the run ends.
    void halt();

    [[noreturn]] void stop(MachineStop::Reason reason, std::string detail);

    // --- sound ---
    void ring_bell(BellSource source);
    std::uint64_t bells() const { return bells_; }

    // --- the devices' time ---
    // The timer's next tick, and the next event of the other devices (a held key's repeat).
    Ticks next_timer_tick() const { return next_timer_tick_; }
    Ticks next_event_but_the_timer() const;
    // The ticks that fell due before `now`, all but the last, taken out of the
    // timer's reckoning without their interrupts: how many. The last stays due.
    std::uint32_t take_ticks_before(Ticks now);

private:
    void dispatch(std::uint8_t n);
    void run_routine(FarAddr target);
    void run_interrupt_routine(FarAddr target);
    void advance_devices(Ticks now);
    Ticks next_device_event() const;

    Host& host_;
    Memory memory_;
    Registers cpu_;
    RoutineTable routines_;
    Pic pic_;
    Keyboard keyboard_;
    KeyboardController keyboard_controller_;
    GamePort game_port_;
    Cga cga_;
    Printer printer_;

    Ticks next_timer_tick_ = TICKS_PER_TIMER_INTERRUPT;
    std::uint16_t result_flags_mask_ = 0;
    std::uint64_t bells_ = 0;
    std::uint64_t interrupts_taken_ = 0;
};

}  // namespace machine
