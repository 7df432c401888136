// The game adapter at port 0x201: its one-shots as the port's reads see them,
// the counted loop of reads that measures an axis, and the program's 16-bit
// bound on that loop.

#include "machine/game_port.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "machine/machine.h"
#include "platform/game_port.h"
#include "support/program_fixture.h"

namespace {

using machine::GamePort;

constexpr std::uint8_t AXIS_X = 0x01;
constexpr std::uint8_t AXIS_Y = 0x02;
constexpr std::uint32_t NO_LIMIT = 0x100000;

// Reads the port one read at a time, as a program's loop would, until every
// bit of `mask` reads 0: the number of reads, the last included.
std::optional<std::uint32_t> read_one_by_one(GamePort& port, std::uint8_t mask, std::uint32_t limit) {
    for (std::uint32_t reads = 1; reads <= limit; ++reads)
        if ((port.read() & mask) == 0) return reads;
    return std::nullopt;
}

TEST(GamePort, AnAxisReadsOneForItsCountAndFallsAtTheReadAfter) {
    GamePort port;
    port.set_axis(0, 3);
    port.write();
    std::vector<int> bits;
    for (int i = 0; i < 6; ++i) bits.push_back(port.read() & AXIS_X);
    EXPECT_EQ(bits, (std::vector<int>{1, 1, 1, 0, 0, 0}));
}

TEST(GamePort, ReadsUntilClearCountTheAxisReadsAndTheOneThatSeesTheBitFall) {
    for (const std::uint16_t count : {std::uint16_t{0}, std::uint16_t{1}, std::uint16_t{2}, std::uint16_t{137},
                                      std::uint16_t{0x7FFF}, std::uint16_t{0xFFFE}, std::uint16_t{0xFFFF}}) {
        SCOPED_TRACE(count);
        GamePort port;
        port.set_axis(0, count);
        port.write();
        EXPECT_EQ(port.reads_until_clear(AXIS_X, NO_LIMIT), std::uint32_t{count} + 1);
        EXPECT_EQ(port.read() & AXIS_X, 0) << "the axis has timed out";
    }
}

// The loop given in one call and the same loop read by read leave the port alike.
TEST(GamePort, ReadsUntilClearAgreeWithReadingThePortReadByRead) {
    struct Case {
        const char* name;
        std::optional<std::uint16_t> x, y;
        std::vector<std::uint8_t> masks;  // loops in turn, without a new write between them
    };
    const Case cases[] = {
        {"x then y", 10, 20, {AXIS_X, AXIS_Y}},
        {"y then x", 10, 20, {AXIS_Y, AXIS_X}},
        {"both at once", 30, 7, {AXIS_X | AXIS_Y}},
        {"equal counts", 12, 12, {AXIS_X, AXIS_Y, AXIS_X | AXIS_Y}},
        {"zero counts", 0, 0, {AXIS_X, AXIS_Y}},
        {"an axis already down", 5, 40, {AXIS_Y, AXIS_X, AXIS_Y}},
        {"no bits", 5, 5, {0, AXIS_X}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GamePort whole, by_read;
        for (GamePort* port : {&whole, &by_read}) {
            port->set_axis(0, c.x);
            port->set_axis(1, c.y);
            port->write();
        }
        for (std::uint8_t mask : c.masks) {
            SCOPED_TRACE(int{mask});
            EXPECT_EQ(whole.reads_until_clear(mask, NO_LIMIT), read_one_by_one(by_read, mask, NO_LIMIT));
        }
        for (int i = 0; i < 3; ++i) EXPECT_EQ(whole.read(), by_read.read());
    }
}

TEST(GamePort, AnOpenAxisNeverTimesOut) {
    GamePort port;
    port.set_axis(0, std::nullopt);
    port.set_axis(1, 4);
    port.write();
    EXPECT_EQ(port.reads_until_clear(AXIS_X, 0xFFFF), std::nullopt);
    EXPECT_EQ(port.read() & AXIS_X, AXIS_X);
    EXPECT_EQ(port.reads_until_clear(AXIS_X | AXIS_Y, 0xFFFF), std::nullopt);
    EXPECT_EQ(port.reads_until_clear(AXIS_Y, 0xFFFF), 1u) << "the connected axis timed out meanwhile";
}

TEST(GamePort, AnAxisConnectedWhileItsOneShotRunsTimesOutAfterItsCount) {
    GamePort port;
    port.set_axis(0, std::nullopt);
    port.write();
    EXPECT_EQ(port.reads_until_clear(AXIS_X, 100), std::nullopt);
    port.set_axis(0, 5);
    EXPECT_EQ(port.reads_until_clear(AXIS_X, NO_LIMIT), 6u);
    // A setting changed on a connected axis while it runs does not restart it.
    port.write();
    EXPECT_EQ(port.reads_until_clear(AXIS_X, 2), std::nullopt);
    port.set_axis(0, 50);
    EXPECT_EQ(port.reads_until_clear(AXIS_X, NO_LIMIT), 4u);
}

TEST(GamePort, ALoopThatGivesUpLeavesThePortAsAfterItsReads) {
    GamePort port;
    port.set_axis(0, 10);
    port.write();
    EXPECT_EQ(port.reads_until_clear(AXIS_X, 5), std::nullopt);
    EXPECT_EQ(port.reads_until_clear(AXIS_X, NO_LIMIT), 6u) << "11 reads in all";
}

TEST(GamePort, AWriteFiresTheOneShotsAgain) {
    GamePort port;
    port.set_axis(0, 8);
    port.write();
    EXPECT_EQ(port.reads_until_clear(AXIS_X, NO_LIMIT), 9u);
    port.set_axis(0, 3);
    port.write();
    EXPECT_EQ(port.reads_until_clear(AXIS_X, NO_LIMIT), 4u);
}

TEST(GamePort, ButtonsReadZeroWhilePressed) {
    struct Case {
        int button;
        bool pressed;
        std::uint8_t buttons;  // bits 4 to 7 of a read
    };
    const Case cases[] = {
        {0, false, 0xF0}, {0, true, 0xE0}, {1, true, 0xD0}, {2, true, 0xB0}, {3, true, 0x70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "button " << c.button << (c.pressed ? " pressed" : " released"));
        GamePort port;
        port.set_button(c.button, c.pressed);
        EXPECT_EQ(port.read() & 0xF0, c.buttons);
        const auto bit = static_cast<std::uint8_t>(0x10 << c.button);
        EXPECT_EQ(port.reads_until_clear(bit, 0xFFFF), c.pressed ? std::optional<std::uint32_t>{1} : std::nullopt);
        port.set_button(c.button, false);
        EXPECT_EQ(port.read() & 0xF0, 0xF0);
    }
}

// --- a button's press, latched until a read reports it ---

constexpr std::uint8_t BUTTON_0 = 0x10;

bool reads_pressed(GamePort& port, std::uint8_t bit = BUTTON_0) { return (port.read() & bit) == 0; }

// What the button reads at each of three reads after the changes given, all
// made before the first of them.
TEST(GamePortButtons, APressReadsPressedUntilOneReadHasSeenIt) {
    struct Case {
        const char* name;
        std::vector<bool> changes;       // set_button(0, ...) in turn
        std::vector<bool> reads;         // pressed at each read
    };
    const Case cases[] = {
        {"untouched", {}, {false, false, false}},
        {"held", {true}, {true, true, true}},
        {"pressed and let go", {true, false}, {true, false, false}},
        {"two clicks between two reads are one", {true, false, true, false}, {true, false, false}},
        {"let go and pressed again: held", {true, false, true}, {true, true, true}},
        {"held, told again and again", {true, true, true}, {true, true, true}},
        {"let go without a press", {false}, {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GamePort port;
        for (bool pressed : c.changes) port.set_button(0, pressed);
        std::vector<bool> seen;
        for (int i = 0; i < 3; ++i) seen.push_back(reads_pressed(port));
        EXPECT_EQ(seen, c.reads);
    }
}

TEST(GamePortButtons, AButtonHeldThroughAReadIsNotPressedAgainWhenLetGo) {
    GamePort port;
    port.set_button(0, true);
    EXPECT_TRUE(reads_pressed(port));
    port.set_button(0, true);  // a frontend telling the held state again
    EXPECT_TRUE(reads_pressed(port));
    port.set_button(0, false);
    EXPECT_FALSE(reads_pressed(port)) << "the read while held took the press";

    // Let go, pressed again and let go before the next read: a second click.
    port.set_button(0, true);
    EXPECT_TRUE(reads_pressed(port));
    port.set_button(0, false);
    port.set_button(0, true);
    port.set_button(0, false);
    EXPECT_TRUE(reads_pressed(port));
    EXPECT_FALSE(reads_pressed(port));
}

TEST(GamePortButtons, EachButtonLatchesOnItsOwn) {
    GamePort port;
    port.set_button(1, true);
    port.set_button(1, false);
    port.set_button(3, true);
    EXPECT_EQ(port.read() & 0xF0, 0x50) << "button 1 latched, button 3 held";
    EXPECT_EQ(port.read() & 0xF0, 0x70);
}

// The axis loop looks only at its axis bits and leaves a latched click for
// the read that looks at the buttons; a loop on a button bit takes it.
TEST(GamePortButtons, TheAxisLoopLeavesAClickForTheButtonRead) {
    GamePort port;
    port.set_axis(0, 20);
    port.set_button(0, true);
    port.set_button(0, false);
    port.write();
    EXPECT_EQ(port.reads_until_clear(AXIS_X, NO_LIMIT), 21u);
    EXPECT_EQ(port.reads_until_clear(AXIS_X, NO_LIMIT), 1u);
    EXPECT_TRUE(reads_pressed(port));
    EXPECT_FALSE(reads_pressed(port));

    port.set_button(0, true);
    port.set_button(0, false);
    EXPECT_EQ(port.reads_until_clear(BUTTON_0, NO_LIMIT), 1u) << "the click is down at the loop's first read";
    EXPECT_FALSE(reads_pressed(port));
    EXPECT_EQ(port.reads_until_clear(BUTTON_0, 0xFFFF), std::nullopt);
}

// A loop that needs more reads than the first for its axis finds a click
// that was only latched released after that first read: it never ends.
TEST(GamePortButtons, LoopsOverAClickAgreeWithReadingThePortReadByRead) {
    struct Case {
        const char* name;
        bool held;
        std::uint8_t mask;
    };
    const Case cases[] = {
        {"click and an axis that times out at once", false, BUTTON_0 | AXIS_X},
        {"click and an axis still running", false, BUTTON_0 | AXIS_Y},
        {"held and an axis still running", true, BUTTON_0 | AXIS_Y},
        {"click alone", false, BUTTON_0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GamePort whole, by_read;
        for (GamePort* port : {&whole, &by_read}) {
            port->set_axis(0, 0);
            port->set_axis(1, 6);
            port->write();
            port->set_button(0, true);
            if (!c.held) port->set_button(0, false);
        }
        EXPECT_EQ(whole.reads_until_clear(c.mask, 100), read_one_by_one(by_read, c.mask, 100));
        for (int i = 0; i < 3; ++i) EXPECT_EQ(whole.read(), by_read.read());
    }
}

TEST(GamePortButtons, AClickNoReadTakesIsForgottenHalfASecondAfterItWasLetGo) {
    using machine::ticks_from_milliseconds;
    struct Case {
        const char* name;
        std::int64_t read_after_ms;  // from the release
        bool pressed;
    };
    const Case cases[] = {{"at once", 0, true}, {"before the time", 499, true}, {"at the time", 500, false}, {"later", 9000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GamePort port;
        port.advance(ticks_from_milliseconds(1000));
        port.set_button(0, true);
        port.set_button(0, false);
        // The release is timed from the first advance after it, when it was
        // delivered, however long before that the port last saw the time.
        port.advance(ticks_from_milliseconds(30'000));
        port.advance(ticks_from_milliseconds(30'000 + c.read_after_ms));
        EXPECT_EQ(reads_pressed(port), c.pressed);
    }
}

TEST(GamePortButtons, AHeldButtonIsNeverForgotten) {
    GamePort port;
    port.advance(0);
    port.set_button(0, true);
    port.advance(machine::ticks_from_milliseconds(60'000));
    EXPECT_TRUE(reads_pressed(port));
    port.set_button(0, false);
    port.set_button(0, true);
    port.advance(machine::ticks_from_milliseconds(120'000));
    port.set_button(0, false);
    port.advance(machine::ticks_from_milliseconds(120'400));
    EXPECT_TRUE(reads_pressed(port)) << "the second press, let go 400 ms ago";
}

// --- the program's loop, counted in 16 bits ---

TEST(GamePortLoop, TheCountIsBoundedAtSixteenBitsAndAnUnfinishedAxisGivesNone) {
    struct Case {
        std::optional<std::uint16_t> axis;
        std::optional<std::uint16_t> count;
    };
    const Case cases[] = {
        {0, 1},
        {5, 6},
        {0xFFFE, 0xFFFF},          // the last count that fits
        {0xFFFF, std::nullopt},    // 0x10000 reads: the loop gives up first
        {std::nullopt, std::nullopt},  // nothing connected
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.axis ? int{*c.axis} : -1);
        testing_support::ProgramFixture program;
        platform::Pc pc(program.machine());
        program.machine().game_port().set_axis(0, c.axis);
        platform::game_port::fire_one_shots(pc);
        EXPECT_EQ(platform::game_port::count_reads_until_clear(pc, AXIS_X), c.count);
    }
}

TEST(GamePortLoop, ThePortIsReadAndWrittenAtItsAddress) {
    testing_support::ProgramFixture program;
    machine::Machine& m = program.machine();
    platform::Pc pc(m);
    m.game_port().set_axis(1, 2);
    m.game_port().set_button(1, true);
    platform::game_port::fire_one_shots(pc);
    EXPECT_EQ(m.in(machine::port::GAME_PORT) & 0xF2, 0xD2);
    EXPECT_EQ(platform::game_port::read(pc) & 0xF2, 0xD2);
    EXPECT_EQ(platform::game_port::read(pc) & 0xF2, 0xD0);
    m.out(machine::port::GAME_PORT, 0);
    EXPECT_EQ(platform::game_port::count_reads_until_clear(pc, AXIS_Y), 3u);
}

}  // namespace
