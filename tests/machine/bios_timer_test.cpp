// The BIOS's timer tick: INT 8 counts it in the data area and gives INT 1Ch
// its turn. While nothing has hooked either, a tick only counts, and a host
// that lets many pass in one step has them counted as their interrupts would
// have counted them.

#include <gtest/gtest.h>

#include "machine/bios/bios.h"
#include "machine/bios/bios_data.h"
#include "machine/pc.h"

namespace {

using machine::Ticks;

// A host whose clock the test sets.
class ClockHost : public machine::Host {
public:
    Ticks now() const override { return now_; }
    void idle(machine::Machine&, Ticks, const machine::Wait&) override {}
    Ticks now_ = 0;
};

std::uint32_t tick_count(machine::VirtualPc& pc) {
    const machine::Memory& mem = pc.machine().memory();
    const std::uint32_t at = machine::bios_data::linear(machine::bios_data::TIMER_COUNT);
    return mem.read16(at) | (std::uint32_t{mem.read16(at + 2)} << 16);
}

TEST(BiosTimer, TicksPassedInOneStepAreCountedAsTheirInterruptsCountThem) {
    ClockHost every_tick_host, one_step_host;
    machine::VirtualPc every_tick{every_tick_host, {}};
    machine::VirtualPc one_step{one_step_host, {}};
    const Ticks second = machine::TIMER_HZ;

    for (Ticks t = 0; t <= 10 * second; t += machine::TICKS_PER_TIMER_INTERRUPT / 4) {
        every_tick_host.now_ = t;
        every_tick.machine().service();
    }
    ASSERT_TRUE(one_step.bios().timer_only_counts());
    one_step_host.now_ = 10 * second;
    one_step.bios().count_ticks_passed(one_step_host.now_);
    one_step.machine().service();

    EXPECT_EQ(tick_count(one_step), tick_count(every_tick));
    EXPECT_EQ(tick_count(one_step), 182u) << "18.2 ticks a second";
    EXPECT_EQ(one_step.machine().next_timer_tick(), every_tick.machine().next_timer_tick());
}

TEST(BiosTimer, ATickHandlerOfAProgramsIsNotLeftOut) {
    ClockHost host;
    machine::VirtualPc pc{host, {}};
    EXPECT_TRUE(pc.bios().timer_only_counts());
    pc.machine().set_vector(0x1C, machine::FarAddr{0x2000, 0x0100});
    EXPECT_FALSE(pc.bios().timer_only_counts()) << "a program's INT 1Ch must run at every tick";
    pc.machine().set_vector(0x1C, machine::bios_rom::INTERRUPT_RETURN);
    pc.machine().set_vector(0x08, machine::FarAddr{0x2000, 0x0200});
    EXPECT_FALSE(pc.bios().timer_only_counts());
}

}  // namespace
