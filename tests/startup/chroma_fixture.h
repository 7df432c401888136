#pragma once
// The real program in a virtual PC with a scripted keyboard: CHROMA installed in
// the virtual DOS beside a small "HOST" program that stands for whatever the
// user runs while a resident copy waits.

#include <cstdint>
#include <string>
#include <vector>

#include "machine/pc.h"
#include "control/context.h"
#include "input/device_config.h"
#include "support/test_host.h"

namespace startup_tests {

class ChromaFixture {
public:
    // CHROMA's program file carries `device` in its device block.
    explicit ChromaFixture(std::uint16_t memory_kb = 640, const chroma::DeviceConfig& device = {});

    testing_support::TestHost& host() { return host_; }
    machine::VirtualPc& pc() { return pc_; }
    machine::Machine& machine() { return pc_.machine(); }

    // Runs a program as the DOS prompt would; a run the host ends (nothing more
    // scheduled while a key is awaited) counts as its end.
    void run(const std::string& name, const std::string& tail);

    // Key events at `ms` milliseconds from now.
    void press_at(std::int64_t ms, std::uint8_t make);
    void release_at(std::int64_t ms, std::uint8_t make);
    void tap_at(std::int64_t ms, std::uint8_t make);

    // The resident copies of CHROMA, oldest first: their program segment prefixes.
    std::vector<std::uint16_t> chroma_copies();
    chroma::Context context_of(std::uint16_t psp);

    std::vector<std::uint16_t> bios_keys();

private:
    testing_support::TestHost host_;
    machine::VirtualPc pc_;
    platform::Pc platform_pc_;
};

// What HOST leaves behind: its registers after every pause, where it set its
// transfer address, and how many passes it made.
struct HostRecord {
    static constexpr std::uint16_t PASSES = 0x100;
    static constexpr std::uint16_t REGISTERS = 0x110;
    static constexpr std::uint16_t DTA = 0x180;
};
// The registers HOST sets before it starts its passes.
inline constexpr std::uint16_t HOST_BX = 0x1111, HOST_CX = 0x2222, HOST_DX = 0x3333, HOST_SI = 0x4444,
                               HOST_DI = 0x5555, HOST_BP = 0x6666, HOST_ES = 0x7777, HOST_AX = 0x8888;
inline constexpr int HOST_PASSES = 80;  // of 50 ms: 4 s

}  // namespace startup_tests
