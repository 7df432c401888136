// The mouse as the pad's puck: on the pad at the point under the pointer
// while it moves or clicks over the picture, lifted (no reading) by a key, by
// leaving the picture and from the start; its button the pad's button
// wherever it is pressed.

#include <gtest/gtest.h>

#include "frontend/game_port_calibration.h"
#include "frontend/pad_puck.h"

namespace {

using frontend::FramePoint;

// What the port gives for both axes. The defaulted comparison takes in whether an axis has a count
// at all, so a missing one is not equal to a count of 0.
struct Reading {
    std::optional<std::uint16_t> x, y;
    bool operator==(const Reading&) const = default;
};

// GoogleTest finds this by the argument's type, so it has to stay in the same namespace as
// Reading. A missing count is printed as 0.
void PrintTo(const Reading& r, std::ostream* out) { *out << r.x.value_or(0) << ',' << r.y.value_or(0); }

// Each test gets a fresh port and puck. The tests play both sides: the window's, through the
// puck's calls, and the program's, through reads and writes of the port. settle() is the hand-over
// between them, its argument telling whether keys still wait to be taken.
class PadPuckTest : public ::testing::Test {
protected:
    // Looks at the counts without firing the one-shots, so it does not pass for a reading by the
    // program and releases nothing that waits for one.
    Reading reading() const { return {port.axis(0), port.axis(1)}; }
    // The button's bit is 0 while it is pressed. Reading the port also uses up a latched click, so
    // calling this twice can give two answers; button_held() is used where the latch must be left
    // alone.
    bool button_pressed() { return (port.read() & 0x10) == 0; }
    // The program's reading of the pad: the one-shots fired for x, then for y.
    void read_axes() {
        port.write();
        port.write();
    }

    // Takes pad columns, which are half as many as the frame's: a pointer at x 320 is column 160,
    // while rows are the same in both.
    static Reading at(int column, int row) { return {frontend::pad_x_count(column), frontend::pad_y_count(row)}; }
    static constexpr Reading LIFTED{frontend::PAD_OFF_COUNT, frontend::PAD_OFF_COUNT};

    // Declared before the puck, which is built on it: members are constructed in the order they
    // are declared.
    machine::GamePort port;
    frontend::PadPuck puck{port};
};

TEST_F(PadPuckTest, ItStartsLiftedAndLiesWhereThePointerMovesOverThePicture) {
    EXPECT_TRUE(puck.lifted());
    EXPECT_EQ(reading(), LIFTED);
    puck.pointer_moved(FramePoint{320, 100});
    EXPECT_FALSE(puck.lifted());
    EXPECT_EQ(reading(), at(160, 100));
    puck.pointer_moved(std::nullopt);  // over the bars
    EXPECT_TRUE(puck.lifted());
    EXPECT_EQ(reading(), LIFTED);
}

TEST_F(PadPuckTest, AKeyLiftsItAndAMoveOrAClickOverThePicturePutsItBack) {
    puck.pointer_moved(FramePoint{10, 20});
    puck.key_went_down();
    EXPECT_EQ(reading(), LIFTED);
    // Until this call the key would keep the puck off, and the click below could not put it down.
    puck.settle(false);  // the program has taken the key
    puck.button(true, FramePoint{20, 30});
    EXPECT_EQ(reading(), at(10, 30));
    read_axes();
    puck.settle(false);
    EXPECT_TRUE(button_pressed());
    puck.button(false, FramePoint{20, 30});
    EXPECT_FALSE(button_pressed());
    // Unlike a key, lift() leaves nothing to wait for: the next move puts the puck down without a
    // settle() between. Frame x 638 is column 319, the last.
    puck.lift();
    puck.pointer_moved(FramePoint{638, 199});
    EXPECT_EQ(reading(), at(319, 199));
}

TEST_F(PadPuckTest, TheButtonWorksOffThePictureAndLeavesThePuckLifted) {
    // With the puck lifted there is no place for a reading to see, so the press reaches the port
    // at once.
    puck.button(true, std::nullopt);
    EXPECT_TRUE(button_pressed());
    EXPECT_TRUE(puck.lifted());
    EXPECT_EQ(reading(), LIFTED);
    puck.button(false, std::nullopt);
    EXPECT_FALSE(button_pressed());
}

// The program takes a point where its cursor stands, before it moves the
// cursor to the reading that came with the press.
TEST_F(PadPuckTest, APressThatCameWithTheMoveWaitsForAReadingOfThePuckWhereItLies) {
    puck.pointer_moved(FramePoint{10, 20});
    // This reading saw the puck at its old place and does not count for the press made at the new
    // one.
    read_axes();
    puck.pointer_moved(FramePoint{300, 150});
    puck.button(true, FramePoint{300, 150});
    EXPECT_TRUE(puck.holding_input());
    puck.settle(false);
    EXPECT_FALSE(button_pressed()) << "no reading has seen the puck at its new place";
    port.write();
    puck.settle(false);
    EXPECT_FALSE(button_pressed()) << "x alone has been read there";
    port.write();
    puck.settle(false);
    EXPECT_FALSE(puck.holding_input());
    EXPECT_TRUE(button_pressed());
    puck.button(false, FramePoint{300, 150});
    EXPECT_FALSE(button_pressed());
}

TEST_F(PadPuckTest, AClickMadeBeforeAnyReadingIsOneClickAfterIt) {
    puck.pointer_moved(FramePoint{100, 50});
    puck.button(true, FramePoint{100, 50});
    puck.button(false, FramePoint{100, 50});
    // One reading serves both the press and its release, but each settle() hands over only one of
    // them, so the program can see the button down in between.
    read_axes();
    puck.settle(false);
    EXPECT_TRUE(port.button_held(0)) << "the press first";
    puck.settle(false);
    EXPECT_FALSE(puck.holding_input());
    EXPECT_FALSE(port.button_held(0)) << "then the release";
    EXPECT_TRUE(button_pressed()) << "the port's latch keeps the click for one read";
    EXPECT_FALSE(button_pressed());
}

TEST_F(PadPuckTest, APressWhereTheReadingHasSeenThePuckGoesAtOnce) {
    puck.pointer_moved(FramePoint{100, 50});
    read_axes();
    // The point is the same, so the reading already made still holds and the press needs no
    // settle().
    puck.pointer_moved(FramePoint{100, 50});  // a move within the same point
    puck.button(true, FramePoint{100, 50});
    EXPECT_FALSE(puck.holding_input());
    EXPECT_TRUE(button_pressed());
}

TEST_F(PadPuckTest, AKeyLiftingThePuckLetsAHeldPressGoOnceTheKeysAreTaken) {
    puck.pointer_moved(FramePoint{100, 50});
    puck.button(true, FramePoint{100, 50});
    puck.key_went_down();
    EXPECT_EQ(reading(), LIFTED);
    // Keys still wait, so the press stays held. Once they are taken it goes without a reading, for
    // the puck is no longer on the pad.
    puck.settle(true);
    EXPECT_FALSE(port.button_held(0));
    puck.settle(false);
    EXPECT_TRUE(button_pressed());
    puck.button(false, FramePoint{100, 50});
    EXPECT_FALSE(button_pressed());
}

TEST_F(PadPuckTest, AKeyKeepsItOffUntilTheProgramHasTakenTheKeysThenItLiesWhereThePointerWent) {
    puck.pointer_moved(FramePoint{10, 20});
    puck.key_went_down();
    // While the key waits, moves and clicks are only remembered. The puck then comes down at the
    // last point, 210 by 110, which is column 105 and row 110.
    puck.pointer_moved(FramePoint{200, 100});
    puck.button(true, FramePoint{210, 110});
    puck.button(false, FramePoint{210, 110});
    puck.settle(true);
    EXPECT_EQ(reading(), LIFTED) << "the key waits for the program: the pad gives no reading";
    EXPECT_TRUE(puck.holding_input());
    puck.settle(false);
    EXPECT_EQ(reading(), at(105, 110));
    EXPECT_FALSE(port.button_held(0)) << "the press waits for a reading of the puck there";
    read_axes();
    puck.settle(false);
    EXPECT_TRUE(port.button_held(0));
    puck.settle(false);
    EXPECT_FALSE(port.button_held(0));
    EXPECT_FALSE(puck.holding_input());
}

TEST_F(PadPuckTest, APointerThatLeftWhileAKeyKeptThePuckOffLeavesItLifted) {
    puck.key_went_down();
    puck.pointer_moved(FramePoint{200, 100});
    // Leaving the picture cancels the place remembered from the move before it.
    puck.pointer_moved(std::nullopt);
    puck.settle(false);
    EXPECT_EQ(reading(), LIFTED);
    EXPECT_FALSE(puck.holding_input());
    puck.pointer_moved(FramePoint{200, 100});
    EXPECT_EQ(reading(), at(100, 100)) << "once the keys are taken a move puts it down at once";
}

TEST_F(PadPuckTest, AHeldPressIsNotPutOffByTheMovesThatFollowIt) {
    puck.pointer_moved(FramePoint{60, 100});
    puck.button(true, FramePoint{60, 100});
    read_axes();
    // Comes after the reading but before settle(). The reading was of the press's own point, so
    // the press still goes first and the puck stays at column 30 until another reading.
    puck.pointer_moved(FramePoint{80, 100});  // a finger drawing as it goes down
    puck.settle(false);
    EXPECT_TRUE(port.button_held(0));
    EXPECT_EQ(reading(), at(30, 100)) << "the move waits for a reading of the press";
    read_axes();
    puck.settle(false);
    EXPECT_EQ(reading(), at(40, 100));
}

// A tap, then the finger down again and dragged off: the tap's point is where it was.
TEST_F(PadPuckTest, TheStepsGoInTheOrderTheyCameEachWhenTheReadingsAllowIt) {
    puck.pointer_moved(FramePoint{80, 60});
    puck.button(true, FramePoint{80, 60});
    puck.button(false, FramePoint{80, 60});
    puck.pointer_moved(FramePoint{120, 80});
    puck.pointer_moved(FramePoint{160, 120});
    // This reading allows the press and, a settle() later, the release, both at column 40. The
    // moves need a reading made after the click, and the puck then goes straight to the last one,
    // 160 by 120, which is column 80 and row 120.
    read_axes();
    puck.settle(false);
    EXPECT_EQ(reading(), at(40, 60));
    EXPECT_TRUE(port.button_held(0)) << "the press, where it was made";
    puck.settle(false);
    EXPECT_FALSE(port.button_held(0)) << "its release, at a hand-over of its own";
    EXPECT_EQ(reading(), at(40, 60));
    puck.settle(false);
    EXPECT_EQ(reading(), at(40, 60)) << "the move waits until a reading has seen the click";
    read_axes();
    puck.settle(false);
    EXPECT_EQ(reading(), at(80, 120)) << "then the last move";
    EXPECT_FALSE(puck.holding_input());
}

}  // namespace
