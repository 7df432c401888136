// DOS's line input fed by real key presses: the keyboard, its interface, the
// BIOS's INT 9 and INT 16h and DOS's echo all in the path.

#include <gtest/gtest.h>

#include <string>

#include "machine/display/snapshots.h"
#include "machine/pc.h"
#include "support/scan_codes.h"
#include "support/test_host.h"

namespace {

namespace scan = testing_support::scan;
constexpr machine::FarAddr BUFFER{0x2000, 0x0000};

void type_at(testing_support::TestHost& host, std::int64_t ms, std::uint8_t make) {
    host.after_ms(ms, [make](machine::Machine& m) { m.keyboard().press(make, m.now()); });
    host.after_ms(ms + 20, [make](machine::Machine& m) { m.keyboard().release(make, m.now()); });
}

}  // namespace

TEST(DosKeyboardPath, LineInputWithBackspaceFromKeyPresses) {
    testing_support::TestHost host;
    machine::VirtualPc pc(host, {});
    machine::Machine& m = pc.machine();
    m.memory().write8(BUFFER, 6);  // five characters and the carriage return
    // a, b, Backspace, c, d, e, f, g (two too many: beeps), Enter
    const std::uint8_t keys[] = {scan::A, scan::B, scan::BACKSPACE, scan::C, scan::D, scan::E, scan::F, scan::G, scan::ENTER};
    std::int64_t t = 100;
    for (std::uint8_t k : keys) type_at(host, t += 100, k);

    m.cpu().ds = BUFFER.segment;
    m.cpu().dx = BUFFER.offset;
    m.cpu().set_ah(0x0A);
    m.interrupt(0x21);

    EXPECT_EQ(m.memory().read8(machine::FarAddr{BUFFER.segment, 1}), 5);
    std::string typed;
    for (std::uint16_t i = 0; i < 6; ++i) typed += static_cast<char>(m.memory().read8(machine::FarAddr{BUFFER.segment, static_cast<std::uint16_t>(2 + i)}));
    EXPECT_EQ(typed, "acdef\r");
    EXPECT_EQ(host.bells, 1);
    EXPECT_EQ(machine::text_page_utf8(m.memory()).substr(0, 6), "acdef ");
}
