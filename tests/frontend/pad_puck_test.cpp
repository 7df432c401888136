// The mouse as the pad's puck: on the pad at the point under the pointer
// while it moves or clicks over the picture, lifted (no reading) by a key, by
// leaving the picture and from the start; its button the pad's button
// wherever it is pressed.

#include <gtest/gtest.h>

#include "frontend/game_port_calibration.h"
#include "frontend/pad_puck.h"

namespace {

using frontend::FramePoint;

struct Reading {
    std::optional<std::uint16_t> x, y;
    bool operator==(const Reading&) const = default;
};

void PrintTo(const Reading& r, std::ostream* out) { *out << r.x.value_or(0) << ',' << r.y.value_or(0); }

class PadPuckTest : public ::testing::Test {
protected:
    Reading reading() const { return {port.axis(0), port.axis(1)}; }
    bool button_pressed() { return (port.read() & 0x10) == 0; }
    // The program's reading of the pad: the one-shots fired for x, then for y.
    void read_axes() {
        port.write();
        port.write();
    }

    static Reading at(int column, int row) { return {frontend::pad_x_count(column), frontend::pad_y_count(row)}; }
    static constexpr Reading LIFTED{frontend::PAD_OFF_COUNT, frontend::PAD_OFF_COUNT};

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
    puck.lift();
    EXPECT_EQ(reading(), LIFTED);
    puck.button(true, FramePoint{20, 30});
    EXPECT_EQ(reading(), at(10, 30));
    read_axes();
    puck.settle();
    EXPECT_TRUE(button_pressed());
    puck.button(false, FramePoint{20, 30});
    EXPECT_FALSE(button_pressed());
    puck.lift();
    puck.pointer_moved(FramePoint{638, 199});
    EXPECT_EQ(reading(), at(319, 199));
}

TEST_F(PadPuckTest, TheButtonWorksOffThePictureAndLeavesThePuckLifted) {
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
    read_axes();
    puck.pointer_moved(FramePoint{300, 150});
    puck.button(true, FramePoint{300, 150});
    EXPECT_TRUE(puck.holding_press());
    puck.settle();
    EXPECT_FALSE(button_pressed()) << "no reading has seen the puck at its new place";
    port.write();
    puck.settle();
    EXPECT_FALSE(button_pressed()) << "x alone has been read there";
    port.write();
    puck.settle();
    EXPECT_FALSE(puck.holding_press());
    EXPECT_TRUE(button_pressed());
    puck.button(false, FramePoint{300, 150});
    EXPECT_FALSE(button_pressed());
}

TEST_F(PadPuckTest, AClickMadeBeforeAnyReadingIsOneClickAfterIt) {
    puck.pointer_moved(FramePoint{100, 50});
    puck.button(true, FramePoint{100, 50});
    puck.button(false, FramePoint{100, 50});
    read_axes();
    puck.settle();
    EXPECT_TRUE(port.button_held(0)) << "the press first";
    puck.settle();
    EXPECT_FALSE(puck.holding_press());
    EXPECT_FALSE(port.button_held(0)) << "then the release";
    EXPECT_TRUE(button_pressed()) << "the port's latch keeps the click for one read";
    EXPECT_FALSE(button_pressed());
}

TEST_F(PadPuckTest, APressWhereTheReadingHasSeenThePuckGoesAtOnce) {
    puck.pointer_moved(FramePoint{100, 50});
    read_axes();
    puck.pointer_moved(FramePoint{100, 50});  // a move within the same point
    puck.button(true, FramePoint{100, 50});
    EXPECT_FALSE(puck.holding_press());
    EXPECT_TRUE(button_pressed());
}

TEST_F(PadPuckTest, AKeyLiftingThePuckLetsAHeldPressGo) {
    puck.pointer_moved(FramePoint{100, 50});
    puck.button(true, FramePoint{100, 50});
    puck.lift();
    EXPECT_TRUE(button_pressed());
    puck.button(false, FramePoint{100, 50});
    EXPECT_FALSE(button_pressed());
}

}  // namespace
