// The pointing device read through the virtual game port: the joystick's
// zones, the pad's scaling and clamping, the button and its debounce, and the
// device block that chooses and calibrates the device.

#include "input/pointing_device.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "control/memory_layout.h"
#include "input/device_config.h"
#include "machine/bios/bios_data.h"
#include "machine/machine.h"
#include "raster/brush.h"
#include "state/edit_modes.h"
#include "support/program_fixture.h"

namespace {

using namespace chroma;
using machine::Ticks;
using machine::ticks_from_milliseconds;

// Sets axis counts and buttons on the virtual game port, calls read_pointing_device and checks the
// direction or position, the confirmed point and the active flag it leaves in the editor state.
// The configuration chooses the path: a joystick's counts are sorted into zones by thresholds, a
// pad's are scaled to picture columns and rows and held to the drawing bounds. Changes during a
// reading are scheduled on the host's clock, which runs on while the program waits. The last tests
// turn the device block into bytes and back and read it from a program's memory.
constexpr std::uint8_t BUTTON_A = 0x10;  // stick A's first button
// In the byte read from the game port the low four bits are axes and the high four are buttons;
// these two belong to axes 0 and 1, which set_counts sets.
constexpr std::uint8_t X_TIMER = 0x01;
constexpr std::uint8_t Y_TIMER = 0x02;

// The middle zone is 100 to 199 across and 50 to 149 down, so the counts 150 and 100 used below
// are a centred stick.
DeviceConfig joystick() {
    DeviceConfig c;
    c.device_type = DEVICE_JOYSTICK;
    c.x_low_threshold = 100;
    c.x_high_threshold = 200;
    c.y_low_threshold = 50;
    c.y_high_threshold = 150;
    c.button_mask = BUTTON_A;
    c.x_axis_mask = X_TIMER;
    c.y_axis_mask = Y_TIMER;
    return c;
}

// 320 columns over 640 counts and 200 rows over 400, from 33 at the top-left corner.
DeviceConfig pad(std::uint16_t x_range = 640, std::uint16_t y_range = 400) {
    DeviceConfig c;
    c.device_type = DEVICE_PAD;
    c.button_mask = BUTTON_A;
    c.x_axis_mask = X_TIMER;
    c.y_axis_mask = Y_TIMER;
    // With the default ranges a count of 233 gives (233 - 33) x 320 / 640 = column 100, and 133
    // gives (133 - 33) x 200 / 400 = row 50. Many cases below use this pair as their plain point.
    c.x_range = x_range;
    c.y_range = y_range;
    c.x_offset = 33;
    c.y_offset = 33;
    return c;
}

// One program on a virtual machine for each test. Cases in a loop share its state, clock and port,
// so each case has to set what it depends on and let go of buttons it pressed.
class PointingDeviceTest : public ::testing::Test {
protected:
    // Ends the run after 20 seconds of machine time, so a debounce or a repeated pad reading that
    // finds no end stops the test instead of hanging it.
    PointingDeviceTest() { program.host().end_at = ticks_from_milliseconds(20'000); }

    Context& ctx() { return program.context(); }
    EditorState& state() { return program.state(); }
    machine::Machine& pc() { return program.machine(); }
    Ticks now() { return program.host().now(); }

    // The counts the program is to measure. The port holds an axis bit up for
    // as many reads as the axis's setting; the program's loop counts the read
    // that sees it fall as well.
    static std::optional<std::uint16_t> setting_for(std::optional<std::uint16_t> count) {
        // No count stands for an open axis, whose bit does not fall.
        if (!count) return std::nullopt;
        // A count of 1 becomes setting 0. A count of 0 must not be asked for: it would wrap to
        // 0xFFFF, whose fall comes too late for a 16-bit count.
        return static_cast<std::uint16_t>(*count - 1);
    }
    // Takes the machine as a parameter so that callbacks on the host, which are handed one, can
    // move the stick or pen in the middle of a reading.
    static void set_counts(machine::Machine& m, std::optional<std::uint16_t> x, std::optional<std::uint16_t> y) {
        m.game_port().set_axis(0, setting_for(x));
        m.game_port().set_axis(1, setting_for(y));
    }
    void set_counts(std::optional<std::uint16_t> x, std::optional<std::uint16_t> y) { set_counts(pc(), x, y); }
    void press(bool pressed, int button = 0) { pc().game_port().set_button(button, pressed); }
    // Has to be called before the reading: a debounced reading does not return while the button is
    // held, so a release after it would come too late.
    void release_after_ms(std::int64_t ms) {
        program.host().after_ms(ms, [](machine::Machine& m) { m.game_port().set_button(0, false); });
    }

    // What the poll clears before it reads the device, then the reading.
    void read(const DeviceConfig& config) {
        // With both flags off beforehand, a flag found on afterwards was set by this reading and
        // is not left from the case before.
        state().device_active = FLAG_OFF;
        state().point_confirmed = FLAG_OFF;
        read_pointing_device(ctx(), config);
    }

    void use_bounds_of_width(std::uint8_t width) {
        // The width goes first, because the bounds are worked out from it. Small reaches to 319
        // and 199, Medium to 318 and 198, and Large runs from 2 to 317 and 2 to 197.
        state().width = width;
        set_drawing_bounds(ctx());
    }

    testing_support::ProgramFixture program;
};

// --- keyboard only ---

TEST_F(PointingDeviceTest, WithTheKeyboardOnlyThereIsNoDeviceToRead) {
    // The port offers a position and a pressed button, and the state holds old values, so the
    // results below show that the port was left alone and the old values were replaced.
    set_counts(50, 50);
    press(true);
    state().current_mode = MODE_LINE;
    state().joystick_x_count = state().joystick_y_count = 7;
    state().joystick_direction = 3;
    state().pad_x = 100;
    state().pad_y = 50;
    const Ticks before = now();

    read(DeviceConfig{});

    // All bits set means "none" in each of these fields. pad_y and the direction are bytes, so
    // theirs is 0xFF.
    EXPECT_EQ(state().joystick_x_count, 0xFFFF);
    EXPECT_EQ(state().joystick_y_count, 0xFFFF);
    EXPECT_EQ(state().joystick_direction, 0xFF);
    EXPECT_EQ(state().pad_x, 0xFFFF);
    EXPECT_EQ(state().pad_y, 0xFF);
    EXPECT_EQ(state().device_active, FLAG_OFF);
    EXPECT_EQ(state().point_confirmed, FLAG_OFF) << "the button on the port is not read";
    EXPECT_EQ(now(), before) << "no settling waits";
}

// --- the joystick ---

TEST_F(PointingDeviceTest, TheJoysticksNineZonesGiveTheDirectionCodes) {
    struct Zone {
        const char* name;
        std::vector<std::uint16_t> counts;  // below low; from low to below high; from high on
    };
    // The counts lie on both sides of each threshold: 99 and 100, 199 and 200 across, 49 and 50,
    // 149 and 150 down. A threshold itself belongs to the zone above it. 0xFFFF is the largest
    // count that sixteen bits hold.
    const Zone x_zones[3] = {{"left", {1, 99}}, {"no horizontal", {100, 199}}, {"right", {200, 0xFFFF}}};
    const Zone y_zones[3] = {{"up", {1, 49}}, {"no vertical", {50, 149}}, {"down", {150, 0xFFFF}}};
    // Away from the centre the code is 3 x horizontal + vertical + 1: right with no vertical is 3
    // x 2 + 1 + 1 = 8. The centre would be 5 but gives 0xFF, no direction.
    const std::uint8_t directions[3][3] = {{1, 2, 3}, {4, 0xFF, 6}, {7, 8, 9}};  // [horizontal][vertical]
    state().current_mode = MODE_LINE;
    for (int h = 0; h < 3; ++h)
        for (int v = 0; v < 3; ++v)
            for (std::uint16_t x : x_zones[h].counts)
                for (std::uint16_t y : y_zones[v].counts) {
                    SCOPED_TRACE(testing::Message() << x_zones[h].name << " " << x << ", " << y_zones[v].name << " " << y);
                    set_counts(x, y);
                    // A value outside the table, so a direction that was not written shows up, at
                    // the centre as well.
                    state().joystick_direction = 0x55;

                    read(joystick());

                    EXPECT_EQ(state().joystick_x_count, x);
                    EXPECT_EQ(state().joystick_y_count, y);
                    EXPECT_EQ(state().joystick_direction, directions[h][v]);
                    // No button is pressed here, so the direction alone decides whether the device
                    // is active.
                    EXPECT_EQ(state().device_active, directions[h][v] == 0xFF ? FLAG_OFF : FLAG_ON);
                    EXPECT_EQ(state().point_confirmed, FLAG_OFF);
                }
}

TEST_F(PointingDeviceTest, AnUnfinishedAxisGivesTheJoystickNoDirection) {
    struct Case {
        const char* name;
        std::optional<std::uint16_t> x_setting, y_setting;  // the port's own settings
    };
    // These are settings, not counts, and go to the port without setting_for: 0xFFFF would need a
    // count of 0x10000, one more than sixteen bits hold. One unfinished axis is enough to drop the
    // direction, even when the other axis is well inside a zone.
    const Case cases[] = {
        {"x open, y up", std::nullopt, 10},
        {"x left, y open", 10, std::nullopt},
        {"nothing connected", std::nullopt, std::nullopt},
        {"x falls only at read 0x10000", 0xFFFF, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pc().game_port().set_axis(0, c.x_setting);
        pc().game_port().set_axis(1, c.y_setting);
        // An old direction, which the reading has to replace with none.
        state().joystick_direction = 3;
        state().current_mode = MODE_LINE;

        read(joystick());

        EXPECT_EQ(state().joystick_direction, 0xFF);
        EXPECT_EQ(state().device_active, FLAG_OFF);
        // Giving up on an axis must also leave interrupts on, or the timer and the keyboard would
        // no longer be served.
        EXPECT_TRUE(pc().interrupts_enabled());
    }
}

// --- the button ---

TEST_F(PointingDeviceTest, TheButtonIsDebouncedOutsideDotAndText) {
    struct Case {
        const char* name;
        std::uint8_t mode;
        bool debounced;
    };
    const Case cases[] = {
        {"Dot", MODE_DOT, false},   {"Line", MODE_LINE, true},     {"Circle", MODE_CIRCLE, true},
        {"Text", MODE_TEXT, false}, {"Paint", MODE_PAINT, true},   {"Zoom", MODE_ZOOM, true},
        {"Select", MODE_SELECT, true},
    };
    // With no direction from the stick, an active device can only come from the button.
    set_counts(150, 100);  // the stick centred
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state().current_mode = c.mode;
        press(true);
        if (c.debounced) release_after_ms(300);
        // Taken before the reading and at the same clock time as the scheduled release, so it is
        // the earliest moment a debounced reading may end.
        const Ticks released_at = now() + ticks_from_milliseconds(300);

        read(joystick());

        EXPECT_EQ(state().point_confirmed, FLAG_ON);
        if (c.debounced) {
            // After a debounce the button by itself makes the device active. In Dot and Text it
            // confirms the point but leaves the device inactive while the stick is centred.
            EXPECT_EQ(state().device_active, FLAG_ON);
            EXPECT_GE(now(), released_at) << "the poll waits for the release";
        } else {
            EXPECT_EQ(state().device_active, FLAG_OFF);
            EXPECT_LT(now(), released_at) << "the poll does not wait for the release";
            // The debounced cases let go through the callback; here the button is still down and
            // would reach the next case.
            press(false);
        }
    }
}

TEST_F(PointingDeviceTest, APointIsConfirmedOnlyByAButtonDownAtTheFirstRead) {
    state().current_mode = MODE_LINE;
    set_counts(150, 100);
    read(joystick());
    EXPECT_EQ(state().point_confirmed, FLAG_OFF);
    EXPECT_EQ(state().device_active, FLAG_OFF);

    // Pressed at the first read and released during the debounce.
    press(true);
    // The release at 100 ms is what lets the reading return; the point was confirmed by the first
    // look at the button and stays so.
    release_after_ms(100);
    read(joystick());
    EXPECT_EQ(state().point_confirmed, FLAG_ON);
    EXPECT_EQ(state().device_active, FLAG_ON);
}

TEST_F(PointingDeviceTest, TheButtonMaskChoosesTheButtons) {
    struct Case {
        std::uint8_t mask;
        int button;
        bool confirms;
    };
    // Button 0 answers to bit 0x10 and button 1 to 0x20. A mask of 0x30 accepts either one, and a
    // mask of 0 accepts none.
    const Case cases[] = {{0x10, 0, true}, {0x10, 1, false}, {0x30, 1, true}, {0x20, 0, false}, {0x00, 0, false}};
    // Dot has no debounce, so the held button does not keep the reading from returning.
    state().current_mode = MODE_DOT;
    set_counts(150, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mask " << int{c.mask} << ", button " << c.button);
        DeviceConfig config = joystick();
        config.button_mask = c.mask;
        press(true, c.button);

        read(config);

        EXPECT_EQ(state().point_confirmed, c.confirms ? FLAG_ON : FLAG_OFF);
        press(false, c.button);
    }
}

TEST_F(PointingDeviceTest, TheStickAndTheButtonTogether) {
    state().current_mode = MODE_DOT;
    // 250 is at or past the threshold of 200 and 100 lies in the middle zone: right with no
    // vertical, code 8. In Dot it is this direction that makes the device active, since the button
    // alone would not.
    set_counts(250, 100);
    press(true);
    read(joystick());
    EXPECT_EQ(state().joystick_direction, 8);
    EXPECT_EQ(state().device_active, FLAG_ON);
    EXPECT_EQ(state().point_confirmed, FLAG_ON);
}

// A click over before the reading looks at the button: the port has latched
// it, so the reading sees it pressed, and its debounce then finds it released.
TEST_F(PointingDeviceTest, AClickShorterThanAReadingConfirmsOnePointInEveryMode) {
    struct Case {
        const char* name;
        std::uint8_t mode;
        std::uint8_t confirmed, active;
    };
    const Case cases[] = {
        {"Dot", MODE_DOT, FLAG_ON, FLAG_OFF},
        {"Box", MODE_BOX, FLAG_ON, FLAG_ON},
        {"Select", MODE_SELECT, FLAG_ON, FLAG_ON},
        {"Text", MODE_TEXT, FLAG_ON, FLAG_OFF},  // the poll then ignores it
    };
    set_counts(150, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state().current_mode = c.mode;
        // Both calls come at the same clock time, so the button is already up when the reading
        // starts and only the port's latch still tells of the press.
        press(true);
        press(false);
        const Ticks before = now();

        read(joystick());

        EXPECT_EQ(state().point_confirmed, c.confirmed);
        EXPECT_EQ(state().device_active, c.active);
        EXPECT_LT(now() - before, ticks_from_milliseconds(20)) << "the debounce finds it released at once";
        // The second reading shows that looking at the button also used up the latched press; if
        // it stayed latched, one click would confirm point after point.
        read(joystick());
        EXPECT_EQ(state().point_confirmed, FLAG_OFF) << "one reading took the click";
    }
}

// The click comes while the axes are timed (in the second settling pause):
// the same reading's button read sees it.
TEST_F(PointingDeviceTest, AClickDuringTheAxisTimingIsSeenByTheSameReading) {
    state().current_mode = MODE_LINE;
    set_counts(150, 100);
    // Press and release fall in one callback, so no read of the port can find the button held,
    // only latched.
    program.host().after_ms(6, [](machine::Machine& m) {
        m.game_port().set_button(0, true);
        m.game_port().set_button(0, false);
    });
    read(joystick());
    EXPECT_EQ(state().point_confirmed, FLAG_ON);
    EXPECT_EQ(state().device_active, FLAG_ON);
}

// Let go during the debounce and pressed and let go again before its next
// read: the debounce sees the second press and waits on; one point in all.
TEST_F(PointingDeviceTest, AClickInTheMiddleOfTheDebounceMakesItOneLongPress) {
    state().current_mode = MODE_LINE;
    set_counts(150, 100);
    press(true);
    // Three changes at one instant: the debounce cannot see the gap, only the latched second
    // press, and so takes the button as still down.
    program.host().after_ms(100, [](machine::Machine& m) {
        m.game_port().set_button(0, false);
        m.game_port().set_button(0, true);
        m.game_port().set_button(0, false);
    });
    const Ticks released_at = now() + ticks_from_milliseconds(100);
    read(joystick());
    EXPECT_EQ(state().point_confirmed, FLAG_ON);
    EXPECT_GE(now(), released_at);
    // The latched press was taken by the debounce, so nothing is left over to confirm a second
    // point.
    read(joystick());
    EXPECT_EQ(state().point_confirmed, FLAG_OFF);
}

// --- the pad ---

struct PadCase {
    const char* name;
    std::uint16_t x_count, y_count;
    std::uint16_t pad_x;
    std::uint8_t pad_y;
    std::uint8_t width = WIDTH_SMALL;  // whose drawing bounds apply
};

TEST_F(PointingDeviceTest, ThePadScalesItsCountsToThePicture) {
    // A difference of 3 gives 3 x 320 / 640 = 1.5 and drops to 1. Counts of 33 and 33 mean no
    // position, but one axis at 33 is a real 0. Past the far edges 700 x 320 / 640 = 350 is held
    // to 319. Below its offset a count wraps: 20 - 33 is 65523 in sixteen bits, which scales to
    // 32761 and so ends at the far edge, not at 0.
    const PadCase cases[] = {
        {"at rest", 33, 33, 0xFFFF, 0xFF},
        {"a point", 233, 133, 100, 50},
        {"fractions drop", 36, 36, 1, 1},
        {"the left edge", 33, 133, 0, 50},
        {"the top edge", 233, 33, 100, 0},
        {"the last point", 33 + 638, 33 + 398, 319, 199},
        {"past the far edges", 33 + 700, 33 + 500, 319, 199},
        {"past the far edges, Medium width", 33 + 700, 33 + 500, 318, 198, WIDTH_MEDIUM},
        {"both below the offsets", 20, 20, 319, 199},
        {"x below its offset", 20, 133, 319, 50},
        {"y below its offset", 233, 32, 100, 199},
    };
    state().current_mode = MODE_LINE;
    for (const PadCase& c : cases) {
        SCOPED_TRACE(c.name);
        use_bounds_of_width(c.width);
        set_counts(c.x_count, c.y_count);
        // 7 is no expected result, so a field that was not written fails.
        state().pad_x = 7;
        state().pad_y = 7;

        read(pad());

        // The raw counts are kept for the pad too, in the joystick's fields, before the offset is
        // taken off.
        EXPECT_EQ(state().joystick_x_count, c.x_count);
        EXPECT_EQ(state().joystick_y_count, c.y_count);
        EXPECT_EQ(state().pad_x, c.pad_x);
        EXPECT_EQ(state().pad_y, c.pad_y);
        EXPECT_EQ(state().device_active, c.pad_x == 0xFFFF ? FLAG_OFF : FLAG_ON);
        EXPECT_EQ(state().point_confirmed, FLAG_OFF);
    }
}

TEST_F(PointingDeviceTest, EveryDeviceTypeButKeyboardAndJoystickIsAPad) {
    // The values from 0x80 up would be negative as signed bytes; they have to count as pads all
    // the same.
    for (const std::uint8_t type : {std::uint8_t{2}, std::uint8_t{3}, std::uint8_t{0x80}, std::uint8_t{0xFF}}) {
        SCOPED_TRACE(int{type});
        DeviceConfig config = pad();
        config.device_type = type;
        set_counts(233, 133);
        read(config);
        EXPECT_EQ(state().pad_x, 100);
        EXPECT_EQ(state().pad_y, 50);
    }
}

TEST_F(PointingDeviceTest, APadQuotientTooLargeForSixteenBitsIsClampedToTheBound) {
    struct Case {
        const char* name;
        std::uint16_t x_range, y_range;
        std::uint16_t x_count, y_count;
        std::uint16_t pad_x;
        std::uint8_t pad_y;
    };
    // A range of 0 and a quotient above 65535 both count as past the far edge: 320 x 65523 / 100
    // is about 209673. For x range 1, 4096 x 320 = 1310720, whose low sixteen bits are 0, so
    // cutting it short would give the left edge. Counts of 34 with both ranges 0 leave a
    // difference of 1, not 0. For y past 255, 600 x 200 / 400 = 300 has the low byte 44, which
    // would pass as a row.
    const Case cases[] = {
        {"x range 0", 0, 400, 233, 133, 319, 50},
        {"y range 0", 640, 0, 233, 133, 100, 199},
        {"both ranges 0", 0, 0, 34, 34, 319, 199},
        {"small x range, wrapped difference", 100, 400, 20, 133, 319, 50},   // 320 x 65523 / 100
        {"small y range, wrapped difference", 640, 100, 233, 20, 100, 199},  // 200 x 65523 / 100
        // Quotients whose low 16 bits alone would be 0: 20 x 65536 and 25 x 65536.
        {"x range 1", 1, 400, 33 + 4096, 133, 319, 50},
        {"y range 1", 640, 1, 233, 33 + 8192, 100, 199},
        // The product needs more than 16 bits, the quotient does not.
        {"a large range", 4000, 4000, 33 + 2000, 33 + 2000, 160, 100},
        // y is compared whole: 300 is past the bottom, though its low byte is not.
        {"y past 255", 640, 400, 233, 33 + 600, 100, 199},
    };
    state().current_mode = MODE_LINE;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_counts(c.x_count, c.y_count);

        read(pad(c.x_range, c.y_range));

        EXPECT_EQ(state().pad_x, c.pad_x);
        EXPECT_EQ(state().pad_y, c.pad_y);
        EXPECT_EQ(state().device_active, FLAG_ON);
    }
}

TEST_F(PointingDeviceTest, AnUnfinishedAxisGivesThePadNoPosition) {
    for (const bool x_open : {true, false}) {
        SCOPED_TRACE(x_open ? "x open" : "y open");
        // The finished axis would give column 100 or row 50 by itself, but both halves must read
        // as none: a position is whole or absent.
        set_counts(x_open ? std::nullopt : std::optional<std::uint16_t>{233},
                   x_open ? std::optional<std::uint16_t>{133} : std::nullopt);
        state().pad_x = 7;
        state().pad_y = 7;
        read(pad());
        EXPECT_EQ(state().pad_x, 0xFFFF);
        EXPECT_EQ(state().pad_y, 0xFF);
        EXPECT_EQ(state().device_active, FLAG_OFF);
    }
}

TEST_F(PointingDeviceTest, APadAtRestWithTheButtonDebouncedIsActive) {
    state().current_mode = MODE_BOX;
    set_counts(33, 33);
    // The debounced button makes the device active although the pen gives no position, so an
    // active pad does not imply that pad_x and pad_y hold a point.
    press(true);
    release_after_ms(50);
    read(pad());
    EXPECT_EQ(state().pad_x, 0xFFFF);
    EXPECT_EQ(state().pad_y, 0xFF);
    EXPECT_EQ(state().device_active, FLAG_ON);
    EXPECT_EQ(state().point_confirmed, FLAG_ON);
}

// A reading outside the bounds on the left or at the top is never used: the
// pad is read again until the pen is moved inside (or lifted).
TEST_F(PointingDeviceTest, APadReadingLeftOfOrAboveTheBoundsIsReadAgain) {
    struct Case {
        const char* name;
        std::uint16_t x_count, y_count;  // outside, with the bounds of width Large (2..317, 2..197)
        std::uint16_t next_x_count, next_y_count;
        std::uint16_t pad_x;
        std::uint8_t pad_y;
    };
    // The bounds start at 2, and a difference of 2 counts scales to 1, just outside; 4 counts
    // scale to 2, which is already accepted. Lifting the pen also ends the repeated reading, with
    // no position as its result. The far edges differ: there a reading is clamped, not repeated.
    const Case cases[] = {
        {"left of x_min", 33 + 2, 133, 233, 133, 100, 50},  // x 1
        {"at the left edge", 33, 133, 233, 133, 100, 50},   // x 0
        {"above y_min", 233, 33 + 2, 233, 133, 100, 50},    // y 1
        {"left of x_min, then lifted", 33 + 2, 133, 33, 33, 0xFFFF, 0xFF},
        {"above y_min, then inside at x_min", 233, 35, 33 + 4, 33 + 4, 2, 2},
    };
    state().current_mode = MODE_LINE;
    use_bounds_of_width(WIDTH_LARGE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_counts(c.x_count, c.y_count);
        const Ticks moved_at = now() + ticks_from_milliseconds(200);
        // Scheduled ahead, because the reading does not return while the pen stays outside. The
        // reference to c holds, since the callback runs during the read below, within the same
        // pass of the loop.
        program.host().at(moved_at, [&c](machine::Machine& m) { set_counts(m, c.next_x_count, c.next_y_count); });

        read(pad());

        EXPECT_GE(now(), moved_at) << "the outside reading was not used";
        EXPECT_EQ(state().pad_x, c.pad_x);
        EXPECT_EQ(state().pad_y, c.pad_y);
    }
}

// Found by the monkey run (tests/monkey/scripts/pad-above-the-bounds.script):
// the x of a reading above the bounds stood beside the y of none.
TEST_F(PointingDeviceTest, AReadingAboveTheBoundsLeavesNoHalfOfItsPositionWhileThePadIsReadAgain) {
    state().current_mode = MODE_LINE;
    use_bounds_of_width(WIDTH_LARGE);
    set_counts(233, 33 + 2);  // x 100, y 1: above y_min
    // Neither 0 is an expected value, so the test fails if the callback did not run.
    std::uint16_t x_meanwhile = 0;
    std::uint8_t y_meanwhile = 0;
    // The sample at 100 ms falls between the first outside reading and the move inside at 200 ms.
    // By then x has been worked out as a valid 100 and only y was refused, yet both fields have to
    // say none.
    program.host().after_ms(100, [&](machine::Machine&) {
        x_meanwhile = state().pad_x;
        y_meanwhile = state().pad_y;
    });
    program.host().after_ms(200, [](machine::Machine& m) { set_counts(m, 233, 133); });

    read(pad());

    EXPECT_EQ(x_meanwhile, 0xFFFF);
    EXPECT_EQ(y_meanwhile, 0xFF);
    EXPECT_EQ(state().pad_x, 100);
    EXPECT_EQ(state().pad_y, 50);
}

TEST_F(PointingDeviceTest, ThePadIsReadAgainWithTheInterruptsServedBetweenTheReadings) {
    use_bounds_of_width(WIDTH_LARGE);
    set_counts(33, 133);  // x 0, left of the bounds, for good
    // Replaces the fixture's 20 seconds: the pen never moves inside, so this end is the only way
    // out of the reading.
    program.host().end_at = now() + ticks_from_milliseconds(1'000);
    const machine::FarAddr tick_count{machine::BIOS_DATA_SEGMENT, machine::bios_data::TIMER_COUNT};
    // Only the low word of the BIOS tick count is needed for a span of one second.
    const std::uint32_t ticks_before = pc().memory().read16(tick_count);

    EXPECT_THROW(read(pad()), machine::MachineStop) << "the poll goes on reading until the run ends";
    // The PC's timer ticks about 18.2 times a second, so some 18 ticks are due in this second and
    // 15 leaves a margin. If interrupts stayed off from one reading to the next, the count would
    // fall behind.
    EXPECT_GE(pc().memory().read16(tick_count) - ticks_before, 15u) << "the timer ticked meanwhile";
}

// --- the device block ---

TEST(DeviceConfig, TheBlockIsTwentyLittleEndianBytesAtTheirOffsets) {
    // Each byte is its offset plus 1, and words are stored low byte first, so 0x0302 stands as
    // 0x02, 0x03 at offsets 1 and 2. A field moved, swapped or stored high byte first would change
    // the row.
    DeviceConfig c;
    c.device_type = 0x01;
    c.x_low_threshold = 0x0302;
    c.x_high_threshold = 0x0504;
    c.y_low_threshold = 0x0706;
    c.y_high_threshold = 0x0908;
    c.button_mask = 0x0A;
    c.x_axis_mask = 0x0B;
    c.y_axis_mask = 0x0C;
    c.x_range = 0x0E0D;
    c.y_range = 0x100F;
    c.x_offset = 0x1211;
    c.y_offset = 0x1413;
    const std::array<std::uint8_t, 20> bytes{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,
                                             0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x12, 0x13, 0x14};

    EXPECT_EQ(device_config_bytes(c), bytes);

    // Checked field by field, since two conversions with the same mistake would cancel out in a
    // round trip.
    const DeviceConfig back = device_config_from_bytes(bytes);
    EXPECT_EQ(back.device_type, 0x01);
    EXPECT_EQ(back.x_low_threshold, 0x0302);
    EXPECT_EQ(back.x_high_threshold, 0x0504);
    EXPECT_EQ(back.y_low_threshold, 0x0706);
    EXPECT_EQ(back.y_high_threshold, 0x0908);
    EXPECT_EQ(back.button_mask, 0x0A);
    EXPECT_EQ(back.x_axis_mask, 0x0B);
    EXPECT_EQ(back.y_axis_mask, 0x0C);
    EXPECT_EQ(back.x_range, 0x0E0D);
    EXPECT_EQ(back.y_range, 0x100F);
    EXPECT_EQ(back.x_offset, 0x1211);
    EXPECT_EQ(back.y_offset, 0x1413);
}

TEST(DeviceConfig, BytesSurviveTheRoundTrip) {
    for (int seed = 0; seed < 8; ++seed) {
        std::array<std::uint8_t, 20> bytes{};
        // The arithmetic may go below 0, and the cast keeps the low eight bits: seed 7 starts at
        // 255 - 259 = -4, which is 0xFC. The eight rows thus hold thresholds and ranges in no
        // sensible order, which the conversion has to carry through unchanged.
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(0xFF - 37 * seed - 11 * i);
        EXPECT_EQ(device_config_bytes(device_config_from_bytes(bytes)), bytes) << seed;
    }
}

TEST(DeviceConfig, AProgramsBlockIsTheStartOfItsCodeArea) {
    testing_support::ProgramFixture program;
    // The code area lies CODE_PARAGRAPH paragraphs past the program segment
    // prefix, the state record DATA_PARAGRAPH past it.
    const auto psp = static_cast<std::uint16_t>(program.context().state_address.segment - layout::DATA_PARAGRAPH);
    const auto code = static_cast<std::uint16_t>(psp + layout::CODE_PARAGRAPH);
    // Offsets 12 and 13 hold 0x80, 0x02, which is 0x0280 = 640, and the next two 0x0190 = 400. The
    // offsets for x and y differ, 33 and 34, so that a mix-up of the two shows.
    const std::array<std::uint8_t, 20> bytes{0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0x30, 0x01, 0x02,
                                             0x80, 0x02, 0x90, 0x01, 0x21, 0x00, 0x22, 0x00};
    // Written into the machine's memory after the program was set up, so device_config_of has to
    // read the block there when it is called.
    for (std::uint16_t i = 0; i < bytes.size(); ++i) program.machine().memory().write8({code, i}, bytes[i]);

    const DeviceConfig c = device_config_of(program.context());

    EXPECT_EQ(c.device_type, DEVICE_PAD);
    EXPECT_EQ(c.button_mask, 0x30);
    EXPECT_EQ(c.x_axis_mask, 0x01);
    EXPECT_EQ(c.y_axis_mask, 0x02);
    EXPECT_EQ(c.x_range, 640);
    EXPECT_EQ(c.y_range, 400);
    EXPECT_EQ(c.x_offset, 33);
    EXPECT_EQ(c.y_offset, 34);
}

}  // namespace
