/*
 * Ties the processor state, memory and devices together and runs routines found by far address.
 * Time comes from the host: service polls it, brings the devices up to now and dispatches what the
 * interrupt controller offers while interrupts are enabled. Port access, software interrupts and
 * the waiting calls go through service first, so hardware interrupts are taken at those points.
 * Routines get their return address on the emulated stack, and stop leaves them by an exception.
 */
#include "machine/machine.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace machine {

namespace {

std::string hex_address(FarAddr a) {
    char text[16];
    std::snprintf(text, sizeof text, "%04X:%04X", a.segment, a.offset);
    return text;
}

}  // namespace

Machine::Machine(Host& host) : host_(host) {}

void Machine::interrupt(std::uint8_t n) {
    service();
    dispatch(n);
}

void Machine::dispatch(std::uint8_t n) {
    push(cpu_.flags);
    push(cpu_.cs);
    push(cpu_.ip);
    // The flags were pushed before these bits are cleared, so the return brings the old interrupt
    // and trap state back unless the routine asks to keep its own.
    cpu_.set_flag(flag::INTERRUPT, false);
    cpu_.set_flag(flag::TRAP, false);
    run_interrupt_routine(vector(n));
}

// Unlike dispatch, this leaves the interrupt flag alone, so the target can itself be interrupted
// if interrupts were on.
void Machine::call_as_interrupt(FarAddr target) {
    push(cpu_.flags);
    push(cpu_.cs);
    push(cpu_.ip);
    run_interrupt_routine(target);
}

// Runs a routine entered with flags, CS and IP on the stack and returns as
// IRET does, handing back the flag bits the routine asked to keep. A jump or a
// program's end that unwinds through here leaves the stack as it is, but the
// outer routine's request stands again.
void Machine::run_interrupt_routine(FarAddr target) {
    struct OuterMask {
        std::uint16_t& mask;
        std::uint16_t outer;
        ~OuterMask() { mask = outer; }
    } outer{result_flags_mask_, std::exchange(result_flags_mask_, 0)};
    run_routine(target);
    std::uint16_t keep = result_flags_mask_;
    std::uint16_t result_flags = cpu_.flags;
    cpu_.ip = pop();
    cpu_.cs = pop();
    // With keep 0x0001, pushed flags 0x0202 and a routine that ends with carry set, the caller
    // gets 0x0203 plus ALWAYS_SET: carry from the routine, the rest from the stack.
    cpu_.flags = static_cast<std::uint16_t>((pop() & ~keep) | (result_flags & keep) | flag::ALWAYS_SET);
}

void Machine::call_far(FarAddr target) {
    push(cpu_.cs);
    push(cpu_.ip);
    run_routine(target);
    cpu_.ip = pop();
    cpu_.cs = pop();
}

void Machine::run_routine(FarAddr target) {
    const Routine* routine = routines_.find(target);
    // stop throws, so the null pointer is not used below.
    if (routine == nullptr) stop(MachineStop::Reason::fault, "no code at " + hex_address(target));
    cpu_.cs = target.segment;
    cpu_.ip = target.offset;
    Routine copy = *routine;  // the table may change while it runs (a program ending frees its code)
    copy(*this);
}

void Machine::push(std::uint16_t value) {
    // The cast wraps at 16 bits, so a push at SP 0 writes at 0xFFFE.
    cpu_.sp = static_cast<std::uint16_t>(cpu_.sp - 2);
    memory_.write16(FarAddr{cpu_.ss, cpu_.sp}, value);
}

std::uint16_t Machine::pop() {
    std::uint16_t value = memory_.read16(FarAddr{cpu_.ss, cpu_.sp});
    cpu_.sp = static_cast<std::uint16_t>(cpu_.sp + 2);
    return value;
}

std::uint8_t Machine::in(std::uint16_t p) {
    // Interrupts due by now run before the port is touched, so a handler may change what this read
    // returns.
    service();
    switch (p) {
    case port::PIC_MASK: return pic_.mask();
    case port::KEYBOARD_DATA:
        if (KeyNumber number = keyboard_controller_.note_read()) host_.key_reached(*this, number, KeyStage::read);
        return keyboard_controller_.read_data();
    case port::KEYBOARD_PORT_B: return keyboard_controller_.read_port_b();
    case port::GAME_PORT: return game_port_.read();
    case port::CRTC_INDEX: return cga_.read_index();
    case port::CRTC_DATA: return cga_.read_data();
    case port::CGA_STATUS: return cga_.read_status();
    default: return 0xFF;
    }
}

void Machine::out(std::uint16_t p, std::uint8_t value) {
    service();
    switch (p) {
    case port::PIC_COMMAND: pic_.write_command(value); break;
    case port::PIC_MASK: pic_.write_mask(value); break;
    case port::KEYBOARD_PORT_B: keyboard_controller_.write_port_b(value); break;
    case port::GAME_PORT: game_port_.write(); break;
    case port::CRTC_INDEX: cga_.write_index(value); break;
    case port::CRTC_DATA: cga_.write_data(value); break;
    case port::CGA_MODE: cga_.write_mode(value); break;
    case port::CGA_COLOUR: cga_.write_colour(value); break;
    default: break;
    }
}

std::optional<std::uint32_t> Machine::read_game_port_until_clear(std::uint8_t mask, std::uint32_t limit) {
    service();
    return game_port_.reads_until_clear(mask, limit);
}

void Machine::advance_devices(Ticks now) {
    if (now >= next_timer_tick_) {
        pic_.request(IRQ_TIMER);
        // Ticks that passed while one was still pending are lost, as on the PC.
        Ticks missed = (now - next_timer_tick_) / TICKS_PER_TIMER_INTERRUPT;
        // When now is two and a half intervals past the due time, missed is 2 and the due time
        // moves on by three: one request, with the timer's phase kept.
        next_timer_tick_ += (missed + 1) * TICKS_PER_TIMER_INTERRUPT;
    }
    keyboard_.advance(now);
    game_port_.advance(now);
    if (keyboard_controller_.accepting() && keyboard_.has_output()) {
        // The number must be fetched before take_output removes the code it belongs to.
        KeyNumber number = keyboard_.next_output_number();
        keyboard_controller_.latch(keyboard_.take_output(), number);
        pic_.request(IRQ_KEYBOARD);
    }
}

Ticks Machine::next_device_event() const { return std::min(next_timer_tick_, next_event_but_the_timer()); }

Ticks Machine::next_event_but_the_timer() const { return keyboard_.next_event(); }

// Takes out whole intervals but leaves one tick due: at two and a half intervals past the due time
// it takes 2, and the last tick, half an interval late, is left for advance_devices to request.
std::uint32_t Machine::take_ticks_before(Ticks now) {
    if (now < next_timer_tick_ + TICKS_PER_TIMER_INTERRUPT) return 0;
    const Ticks taken = (now - next_timer_tick_) / TICKS_PER_TIMER_INTERRUPT;
    next_timer_tick_ += taken * TICKS_PER_TIMER_INTERRUPT;
    return static_cast<std::uint32_t>(taken);
}

void Machine::service() {
    host_.poll(*this);
    for (;;) {
        // Devices are advanced again after each handler, since time may have passed and the
        // handler may have accepted a key code and so made room for the next.
        advance_devices(host_.now());
        if (!interrupts_enabled()) return;
        auto irq = pic_.deliverable();
        if (!irq) return;
        pic_.begin_service(*irq);
        ++interrupts_taken_;
        dispatch(static_cast<std::uint8_t>(IRQ_VECTOR_BASE + *irq));
    }
}

void Machine::idle_until(const std::function<bool()>& ready, bool waiting_for_key) {
    idle_until(ready, Wait{waiting_for_key ? Wait::Kind::key : Wait::Kind::interrupt, now()});
}

void Machine::idle_until(const std::function<bool()>& ready, const Wait& wait) {
    for (;;) {
        service();
        // Checked after service, so a condition met by an interrupt handler ends the wait without
        // idling again.
        if (ready()) return;
        host_.idle(*this, next_device_event(), wait);
    }
}

void Machine::pause(Ticks duration) {
    Wait wait{Wait::Kind::pause, now()};
    Ticks end = wait.since + duration;
    for (;;) {
        service();
        if (now() >= end) return;
        // The pause's own end bounds the idle, or a distant device event could stretch it.
        host_.idle(*this, std::min(end, next_device_event()), wait);
    }
}

void Machine::halt() {
    // With interrupts disabled the wait below could not end, since service returns before it
    // counts one.
    if (!interrupts_enabled()) stop(MachineStop::Reason::halted, "the processor halted with interrupts disabled");
    std::uint64_t before = interrupts_taken_;
    idle_until([&] { return interrupts_taken_ != before; }, Wait{Wait::Kind::interrupt, now()});
}

void Machine::stop(MachineStop::Reason reason, std::string detail) { throw MachineStop{reason, std::move(detail)}; }

PrintResult Machine::print_page(std::span<const std::uint8_t, FRAME_BUFFER_BYTES> picture, std::uint8_t mode_control,
                                std::uint8_t colour_select) {
    PrintResult result = printer_.print(picture, mode_control, colour_select);
    if (result.status == PrintStatus::printed) host_.file_done(*this, {FileDone::Kind::printed, result.file, {}});
    return result;
}

void Machine::ring_bell(BellSource source) {
    ++bells_;
    host_.bell(source);
}

}  // namespace machine
