// The edit screen as the user meets it: the whole program runs stand-alone,
// "+" in the menu brings up the edit screen, and keys, the Space bar and the
// game port are scheduled on the virtual clock; the checks read the record,
// the frame buffer and the adapter while the program runs.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <utility>
#include <vector>

#include "frontend/game_port_calibration.h"
#include "input/device_config.h"
#include "state/edit_modes.h"
#include "state/editor_state.h"
#include "frontend/programs.h"
#include "support/cross_hair.h"
#include "support/edit_screen_fixture.h"
#include "support/pad_pen.h"
#include "support/scan_codes.h"

namespace {

using namespace chroma;

namespace scan = testing_support::scan;

struct Point {
    int x, y;
    // Equality is what lets EXPECT_EQ compare points and whole vectors of them; there is no
    // ordering, so code that sorts points has to supply its own.
    bool operator==(const Point&) const = default;
};

// No clipping is done here: a centre near an edge yields points outside the picture. Callers that
// compare the result with the frame buffer need centres far enough inside.
std::vector<Point> cross_hair_points(Point at) {
    std::vector<Point> points;
    for (auto [dx, dy] : testing_support::CROSS_HAIR_OFFSETS) points.push_back({at.x + dx, at.y + dy});
    return points;
}

// Each test first queues its keys, port changes and checks with times in milliseconds, and then
// run() plays them. Checks needed at a given moment sit in the queued lambdas; values that those
// lambdas store through captured references are compared after run(). Locals captured this way
// must therefore live until run() returns, and a result read before run() would still hold its
// initial value.
class EditScreen : public testing_support::EditScreenTest {
protected:
    explicit EditScreen(const DeviceConfig& device = {}) : EditScreenTest(device) {}

    // Returns the program's own record and no copy, so a lambda that calls it sees the pen as it
    // is at that moment of the run.
    PenRecord& pen(PenSlot slot) { return state().pens[slot]; }
    Point cursor() { return {pen(PEN_LIVE).x, pen(PEN_LIVE).y}; }

    std::span<std::uint8_t> picture() { return f.machine().memory().frame_buffer(); }
    // The segment is looked up in the state on each call. The 0x4000 bytes have the same layout as
    // the frame buffer, so byte_of() works on either.
    std::span<std::uint8_t> undo_copy() {
        return f.machine().memory().span(machine::FarAddr{state().undo_copy_segment, 0}, 0x4000);
    }
    // Even rows start at 0 and odd rows at 0x2000, with 80 bytes a row and four points a byte. For
    // (5, 5) that is 1 * 0x2000 + 2 * 80 + 1 = 0x20A1. Nothing is range-checked: x must be 0 to
    // 319 and y 0 to 199.
    static std::uint8_t& byte_of(std::span<std::uint8_t> screen, Point p) {
        return screen[(p.y % 2) * 0x2000 + (p.y / 2) * 80 + p.x / 4];
    }
    // The leftmost point of a byte is in its top two bits. For x = 5 the shift is 6 - 2 * 1 = 4,
    // so a byte of 0x20 gives code 2.
    int code_at(Point p) { return (byte_of(picture(), p) >> (6 - 2 * (p.x % 4))) & 3; }
    // Writes straight into video memory, past the program's drawing code. The two bits are cleared
    // first, so the other three points of the byte keep their codes and an old code cannot mix
    // with the new one.
    void set_code(Point p, int code) {
        const int shift = 6 - 2 * (p.x % 4);
        byte_of(picture(), p) = static_cast<std::uint8_t>((byte_of(picture(), p) & ~(3 << shift)) | (code << shift));
    }
    // The points of the picture that are not colour 0.
    std::vector<Point> set_points() {
        // Scanning row by row gives the points sorted by y and then x. expect_cross_hairs_at()
        // depends on that order, because it sorts the expected points and not these.
        std::vector<Point> points;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                if (code_at({x, y}) != 0) points.push_back({x, y});
        return points;
    }
    // Only the cross-hairs at `centres` are on the cleared picture.
    void expect_cross_hairs_at(std::initializer_list<Point> centres) {
        // Only positions are compared, not colours. Cross-hairs must not overlap or cross an edge:
        // a shared point would be expected twice but seen once, and a point off the picture would
        // never be seen.
        std::vector<Point> expected;
        for (Point c : centres)
            for (Point p : cross_hair_points(c)) expected.push_back(p);
        std::vector<Point> seen = set_points();
        auto order = [](Point a, Point b) { return std::pair{a.y, a.x} < std::pair{b.y, b.x}; };
        std::sort(expected.begin(), expected.end(), order);
        EXPECT_EQ(seen, expected);
    }
    // The picture holds exactly `codes` (every other point colour 0), with the
    // cross-hairs at `centres` inverted over it.
    void expect_picture(std::map<std::pair<int, int>, int> codes, std::initializer_list<Point> centres) {
        // `codes` is a copy, so it can be changed freely, and its keys are (row, column), the
        // reverse of Point. Reading a missing key inserts 0, so a cross-hair over the bare picture
        // expects 3 - 0 = 3, while over a line of colour 1 it expects 2. Where two cross-hairs
        // overlap, the second inversion undoes the first.
        for (Point c : centres)
            for (Point p : cross_hair_points(c)) codes[{p.y, p.x}] = 3 - codes[{p.y, p.x}];
        std::map<std::pair<int, int>, int> seen;
        for (Point p : set_points()) seen[{p.y, p.x}] = code_at(p);
        // Entries of 0 come from the caller or from inverting a 3. set_points() leaves such points
        // out of `seen`, so they have to go here too or the maps would differ.
        std::erase_if(codes, [](const auto& entry) { return entry.second == 0; });
        EXPECT_EQ(seen, codes);
    }
    // A running total; tests take it before and after the keys in question and compare the
    // difference, which keeps earlier bells out of the result.
    std::uint64_t bells() { return f.machine().bells(); }
};

TEST_F(EditScreen, StartsInDotModeWithTheCrossHairInTheMiddleOfTheClearedPicture) {
    // An expectation in a lambda that never ran cannot fail. The flag proves that the check at 100
    // ms took place.
    bool checked = false;
    at(100, [&] {
        EXPECT_EQ(state().edit_screen_active, FLAG_ON);
        EXPECT_EQ(state().current_mode, MODE_DOT);
        EXPECT_EQ(pen(PEN_LIVE).marker, MARKER_CROSS);
        // 0x449 is the BIOS data area's current video mode; 4 is the 320 x 200 graphics mode with
        // four colours.
        EXPECT_EQ(f.machine().memory().read8(0x449), 4);
        expect_cross_hairs_at({{160, 100}});
        checked = true;
    });
    run();
    EXPECT_TRUE(checked);
}

// --- the direction keys ---

TEST_F(EditScreen, AHeldDirectionKeyMovesSpeedPlusOnePointsAPassUntilItIsLetGo) {
    // Ten samples, 50 ms apart, at 25, 75 and so on to 475. The key is let go 5 ms after the last
    // one, so the position at 700 must equal the tenth sample if the release ends the movement at
    // once.
    std::vector<int> xs;
    press(0, scan::RIGHT);
    for (int ms = 25; ms <= 475; ms += 50) at(ms, [&] { xs.push_back(cursor().x); });
    release(480, scan::RIGHT);
    int stopped_at = 0;
    at(700, [&] { stopped_at = cursor().x; });
    run();
    ASSERT_EQ(xs.size(), 10u);
    // One pass every 50 ms, each five points on (the speed of key 5).
    for (std::size_t i = 1; i < xs.size(); ++i) EXPECT_EQ(xs[i] - xs[i - 1], 5) << i;
    EXPECT_EQ(stopped_at, xs.back());
    EXPECT_EQ(cursor().y, 100);
}

TEST_F(EditScreen, ASecondDirectionKeyTakesOverAndItsReleaseStopsTheCursorWhileTheFirstIsStillHeld) {
    // `second_held` is taken 60 ms after Down goes down, when it has already taken over. From
    // there to 390 x must stand still while y grows. Right stays down until 800, past the last
    // check, so the standstill between 460 and 700 cannot be put down to its release.
    Point first{}, second_held{}, second_held_later{}, after_release{}, later{};
    press(0, scan::RIGHT);
    at(190, [&] { first = cursor(); });
    press(200, scan::DOWN);
    at(260, [&] { second_held = cursor(); });
    at(390, [&] { second_held_later = cursor(); });
    release(400, scan::DOWN);
    at(460, [&] { after_release = cursor(); });
    at(700, [&] { later = cursor(); });
    release(800, scan::RIGHT);
    run();
    EXPECT_GT(first.x, 160);
    EXPECT_EQ(first.y, 100);
    EXPECT_EQ(second_held_later.x, second_held.x) << "the second key's direction replaces the first's";
    EXPECT_GT(second_held_later.y, second_held.y);
    EXPECT_EQ(later, after_release) << "Right is still down, but the cursor stands";
}

TEST_F(EditScreen, TheDigitsSetTheSpeedAndATapMovesOnePass) {
    struct Case {
        std::uint8_t digit;
        int points;
    };
    const Case cases[] = {{scan::ONE, 1}, {scan::THREE, 3}, {scan::NINE, 9}};
    // Holds the x before and after each tap in turn: for case i, xs[2 * i] is before and xs[2 * i
    // + 1] after. Using the difference makes each case independent of where the previous one left
    // the cursor.
    std::vector<int> xs;
    std::int64_t ms = 0;
    for (const Case& c : cases) {
        tap(ms, c.digit);
        at(ms + 100, [&] { xs.push_back(cursor().x); });
        tap(ms + 110, scan::RIGHT);
        at(ms + 250, [&] { xs.push_back(cursor().x); });
        ms += 300;
    }
    run();
    ASSERT_EQ(xs.size(), 6u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(xs[2 * i + 1] - xs[2 * i], cases[i].points) << i;
    // The state keeps one less than the points moved: key 9 is stored as 8 and moves nine points.
    EXPECT_EQ(state().speed, 8);
}

TEST_F(EditScreen, WithNumLockOnTheKeypadStillMovesTheCursorAndTheTopRowDigitsSetTheSpeed) {
    tap(0, scan::NUM_LOCK);
    // At the starting speed of 4 one tap moves five rows up, from 100 to 95. The digit's check
    // further down expects 95 again, which shows that the top-row 8 set the speed to 7 without
    // moving anything.
    tap(100, scan::UP);  // keypad 8
    at(200, [&] {
        EXPECT_EQ(cursor(), (Point{160, 95}));
        EXPECT_EQ(state().speed, 4);
    });
    tap(300, scan::EIGHT);
    at(400, [&] {
        EXPECT_EQ(state().speed, 7);
        EXPECT_EQ(cursor(), (Point{160, 95}));
    });
    run();
}

TEST_F(EditScreen, TheCursorStopsAtTheBoundsOfThePicture) {
    // At nine points a pass eleven passes cover 99 of the 100 rows to the top, so the twelfth has
    // one row left and must be cut short. The key is held for 1490 ms, well beyond the twelve
    // passes needed at 50 ms each.
    tap(0, scan::NINE);
    press(10, scan::UP);
    release(1500, scan::UP);
    at(1600, [&] {
        EXPECT_EQ(cursor(), (Point{160, 0}));
        // Clipped at the top edge the cross-hair has 13 points.
        EXPECT_EQ(set_points().size(), 13u);
    });
    run();
}

// --- confirming points ---

TEST_F(EditScreen, SpaceHeldInLineModeConfirmsOnePointWhenItIsReleased) {
    // Line mode wants two points, so `points_needed` still being 2 at 400 ms shows that Space has
    // not counted yet. The point is taken on release.
    tap(0, scan::L);
    press(150, scan::SPACE);
    // Held, Space has confirmed nothing yet; nothing on the screen tells it either.
    at(400, [&] { EXPECT_EQ(state().points_needed, 2) << "nothing is confirmed while Space is down"; });
    release(500, scan::SPACE);
    at(600, [&] {
        EXPECT_EQ(pen(PEN_NEWEST).x, 160);
        EXPECT_EQ(pen(PEN_NEWEST).y, 100);
        EXPECT_EQ(pen(PEN_NEWEST).marker, MARKER_CROSS);
    });
    // The cursor moves off; the cross-hair stays behind as the point's marker.
    tap(700, scan::RIGHT);
    // Two taps of five points each take the cursor from x = 160 to 170, far enough for the two
    // cross-hairs not to overlap.
    tap(800, scan::RIGHT);
    at(900, [&] { expect_cross_hairs_at({{160, 100}, {170, 100}}); });
    // The second point: every shape comes off before the mode's handler runs.
    confirm(1000);
    // Confirming moves the pens along: the first point, so far in PEN_NEWEST, is now in
    // PEN_PREVIOUS, and the second takes its place.
    at(1150, [&] {
        EXPECT_EQ(pen(PEN_PREVIOUS).x, 160);
        EXPECT_EQ(pen(PEN_NEWEST).x, 170);
        // The line in colour 1, and the cursor at its end; no marker is left.
        std::map<std::pair<int, int>, int> line;
        for (int x = 160; x <= 170; ++x) line[{100, x}] = 1;
        expect_picture(line, {{170, 100}});
    });
    run();
}

TEST_F(EditScreen, SpaceHeldInDotModeConfirmsEveryPassAndTheCursorMovesOnePointAPass) {
    // The newest confirmed pen is sampled, not the cursor: its x can grow by one from sample to
    // sample only if a new point is confirmed on each pass. The first sample waits until 135 ms,
    // by when Space and Right are both down.
    std::vector<int> newest;
    press(0, scan::SPACE);
    press(10, scan::RIGHT);
    for (int ms = 135; ms <= 435; ms += 50) at(ms, [&] { newest.push_back(pen(PEN_NEWEST).x); });
    release(450, scan::RIGHT);
    release(450, scan::SPACE);
    run();
    ASSERT_EQ(newest.size(), 7u);
    // The speed is still the starting one, which moves five points a pass with Right alone; Space
    // held in Dot mode brings the step down to one.
    for (std::size_t i = 1; i < newest.size(); ++i) EXPECT_EQ(newest[i] - newest[i - 1], 1) << i;
}

TEST_F(EditScreen, ConfirmingBothPointsOfALineWithoutMovingLeavesOnlyTheCursor) {
    tap(0, scan::B);
    confirm(100);
    confirm(250);
    // Both corners are at (160, 100), so the box shrinks to one point of colour 1, written as
    // {100, 160} since the row comes first in expect_picture().
    at(400, [&] {
        EXPECT_EQ(state().current_mode, MODE_BOX);
        // A box of no size is the one point, under the cursor.
        expect_picture({{{100, 160}, 1}}, {{160, 100}});
    });
    run();
}

TEST_F(EditScreen, DotModeKeepsNoUndoCopyPerPointButTheOtherModesDo) {
    // A point of colour 2 under the picture's corner, put there behind the program's back.
    on_machine(0, [&](machine::Machine&) { set_code({5, 5}, 2); });
    // Dot's confirmation happens with the test point already on the picture, so an undo copy made
    // here would show it. The check reads 0, and the same byte turns 0x20 once Paint's point is
    // confirmed: colour 2 in the second place of the byte is 2 << 4.
    confirm(50);
    at(200, [&] { EXPECT_EQ(byte_of(undo_copy(), {5, 5}), 0) << "Dot stores nothing"; });
    tap(250, scan::P);
    confirm(350);
    at(500, [&] { EXPECT_EQ(byte_of(undo_copy(), {5, 5}), 0x20) << "Paint's point stores the picture"; });
    run();
}

// --- the setting keys ---

TEST_F(EditScreen, FillWidthPrecedenceAndBackgroundKeysStepThroughTheirValues) {
    std::vector<std::uint8_t> fills, widths, precedences, backgrounds;
    std::int64_t ms = 0;
    // Presses a key, notes the chosen field 80 ms later and moves the time on by 100 ms, so every
    // check comes before the next press. `field` is captured by value because the parameter is
    // gone when the lambda runs; `seen` refers to a vector of the test, which outlives run().
    auto after = [&](std::uint8_t make, bool shift, std::vector<std::uint8_t>& seen, std::uint8_t EditorState::*field) {
        if (shift) shifted_tap(ms, make);
        else tap(ms, make);
        at(ms + 80, [&, field] { seen.push_back(state().*field); });
        ms += 100;
    };
    // The number of presses takes each setting back to a value it had before: two for fill off,
    // up, off; three for the widths from small round to small; four for the precedences; seventeen
    // for the backgrounds, which pass 15, return to 0 and end on 1.
    for (int i = 0; i < 2; ++i) after(scan::F, false, fills, &EditorState::fill_direction);
    for (int i = 0; i < 3; ++i) after(scan::W, false, widths, &EditorState::width);
    for (int i = 0; i < 4; ++i) after(scan::ONE, true, precedences, &EditorState::current_colour);
    for (int i = 0; i < 17; ++i) after(scan::THREE, true, backgrounds, &EditorState::background);
    std::uint8_t colour_register = 0;
    // `ms` has already moved past the last press, so this reads the register after the seventeenth
    // background step.
    at(ms, [&] { colour_register = f.machine().cga().colour(); });
    run();
    EXPECT_EQ(fills, (std::vector<std::uint8_t>{FILL_UP, FILL_OFF}));
    EXPECT_EQ(widths, (std::vector<std::uint8_t>{WIDTH_MEDIUM, WIDTH_LARGE, WIDTH_SMALL}));
    EXPECT_EQ(state().x_max, 319) << "the width key leaves the bounds alone";
    EXPECT_EQ(precedences, (std::vector<std::uint8_t>{1, 1, 1, 1})) << "! changes the precedence, not the colour";
    EXPECT_EQ(state().precedence[1], 1) << "four presses go round once";
    std::vector<std::uint8_t> expected_backgrounds;
    for (int i = 1; i <= 17; ++i) expected_backgrounds.push_back(static_cast<std::uint8_t>(i % 16));
    EXPECT_EQ(backgrounds, expected_backgrounds) << "15 goes round to 0";
    // The mask keeps the background's four bits and the intensity bit and leaves out the palette
    // select bit above them. Background 1 with intensity gives 0x11.
    EXPECT_EQ(colour_register & 0x1F, 0x10 | 1) << "the background goes to the adapter with the intense colours";
}

TEST_F(EditScreen, PrecedenceCyclesTheCurrentColoursEntryAndTheCursorsPen) {
    std::vector<std::uint8_t> pattern_precedence, pen_precedence;
    // Choosing a pattern makes the current colour index 5 different from entries 0 and 1, so the
    // checks at the end can show that the key left those two alone.
    tap(0, scan::F8);  // pattern 2, colour index 5
    for (int i = 0; i < 4; ++i) {
        shifted_tap(100 + 100 * i, scan::ONE);
        at(180 + 100 * i, [&] {
            pattern_precedence.push_back(state().precedence[5]);
            pen_precedence.push_back(pen(PEN_LIVE).draw_precedence);
        });
    }
    run();
    // The entry starts at 1 and is stepped modulo 4: 2, 3, 0, 1. The live pen holds its own copy
    // of the value, and it has to follow each step.
    EXPECT_EQ(pattern_precedence, (std::vector<std::uint8_t>{2, 3, 0, 1}));
    EXPECT_EQ(pen_precedence, pattern_precedence);
    EXPECT_EQ(state().precedence[0], 0);
    EXPECT_EQ(state().precedence[1], 1);
}

TEST_F(EditScreen, FunctionKeysChooseTheColoursAndThePatterns) {
    struct Case {
        std::uint8_t make;
        std::uint8_t colour;
    };
    const Case cases[] = {{scan::F1, 0}, {scan::F2, 1}, {scan::F3, 2}, {scan::F4, 3},
                          {scan::F7, 4}, {scan::F8, 5}, {scan::F9, 6}, {scan::F10, 7}};
    std::vector<std::uint8_t> colours, write_bits;
    // The lambdas run after the loop has ended, so they must not read `i`; results are pushed in
    // time order and matched to the cases by index afterwards.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        tap(100 * static_cast<std::int64_t>(i), cases[i].make);
        at(100 * static_cast<std::int64_t>(i) + 80, [&] {
            colours.push_back(state().current_colour);
            write_bits.push_back(pen(PEN_LIVE).write_bits);
        });
    }
    run();
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(colours[i], cases[i].colour) << i;
    // At (160, 100), the leftmost point of its byte, colour c is written as c << 6.
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(write_bits[i], cases[i].colour << 6) << i;
}

TEST_F(EditScreen, FunctionKeysWithoutAColourAndUnlistedKeysBeepAndChangeNothing) {
    std::uint64_t before = 0;
    // Taken before the first of the six refused keys. Each must ring once, so the difference is
    // exactly 6; a key that did something instead would show in the state checked below.
    at(0, [&] { before = bells(); });
    tap(10, scan::F5);
    tap(100, scan::F6);
    shifted_tap(200, scan::F1);
    shifted_tap(300, scan::F10);
    tap(400, scan::Q);
    tap(500, scan::S);  // Swap is chosen only in the menu
    run();
    EXPECT_EQ(bells() - before, 6u);
    EXPECT_EQ(state().current_colour, 1);
    EXPECT_EQ(state().current_mode, MODE_DOT);
    EXPECT_EQ(state().edit_screen_active, FLAG_ON);
}

TEST_F(EditScreen, ThePaletteKeyGoesRoundTheThreeModesKeepingThePictureAndStoringIt) {
    // The palette starts at 0 and steps to 1, 2 and back to 0. The video mode beside it goes 4, 6,
    // 4, so the picture has to survive the change into mode 6 and the one out of it.
    std::vector<std::pair<std::uint8_t, std::uint8_t>> palette_and_mode;
    on_machine(0, [&](machine::Machine&) { set_code({5, 5}, 2); });
    for (int i = 0; i < 3; ++i) {
        tap(100 + 200 * i, scan::MINUS);
        at(250 + 200 * i, [&] {
            palette_and_mode.emplace_back(state().palette, f.machine().memory().read8(0x449));
            EXPECT_EQ(code_at({5, 5}), 2);
            // 21 is the cross-hair's 20 points plus the one set at (5, 5). A second cross-hair
            // left behind, or one missing, would change the count.
            EXPECT_EQ(set_points().size(), 21u) << "the cross-hair came back over the picture";
        });
    }
    run();
    EXPECT_EQ(palette_and_mode,
              (std::vector<std::pair<std::uint8_t, std::uint8_t>>{{1, 4}, {2, 6}, {0, 4}}));
}

TEST_F(EditScreen, BackspaceAfterAPaletteChangeRestoresThePictureAsItWasAtTheChange) {
    on_machine(0, [&](machine::Machine&) { set_code({5, 5}, 2); });
    tap(100, scan::MINUS);
    // Set after the palette key has stored the picture, so this point is not in the undo copy.
    // Backspace must take it off again while (5, 5), which was there at the change, stays.
    on_machine(200, [&](machine::Machine&) { set_code({6, 6}, 3); });
    tap(300, scan::BACKSPACE);
    at(400, [&] {
        EXPECT_EQ(code_at({5, 5}), 2);
        EXPECT_EQ(code_at({6, 6}), 0);
        EXPECT_EQ(set_points().size(), 21u);
    });
    run();
}

// --- the keys that restart the mode ---

// How many points each mode asks for is seen as its figures are drawn
// (tests/modes/keyboard_drawing_test.cpp) and its blocks chosen.
TEST_F(EditScreen, ModeLettersChooseTheirModesAndTheBlockOperationsBeginBySelecting) {
    // `selected` is the operation asked for and `current` the step being carried out. For a block
    // operation such as Copy they differ, since the block has to be selected first; Zoom goes
    // straight to MODE_APPLY.
    struct Case {
        std::uint8_t make;
        std::uint8_t selected;
        std::uint8_t current;
    };
    const Case cases[] = {
        {scan::D, MODE_DOT, MODE_DOT},          {scan::L, MODE_LINE, MODE_LINE},
        {scan::B, MODE_BOX, MODE_BOX},          {scan::C, MODE_CIRCLE, MODE_CIRCLE},
        {scan::P, MODE_PAINT, MODE_PAINT},      {scan::R, MODE_REPAINT, MODE_REPAINT},
        {scan::Y, MODE_COPY, MODE_SELECT},      {scan::X, MODE_XFER, MODE_SELECT},
        {scan::U, MODE_UPEND, MODE_SELECT},     {scan::M, MODE_MIRROR, MODE_SELECT},
        {scan::E, MODE_ERASE, MODE_SELECT},     {scan::SLASH, MODE_FORM, MODE_SELECT},
        {scan::Z, MODE_ZOOM, MODE_APPLY},
        // Last: in Text mode letters are typed.
        {scan::T, MODE_TEXT, MODE_TEXT},
    };
    struct Seen {
        std::uint8_t selected, current;
    };
    // Both modes are noted 100 ms after each key and 100 ms before the next one, so every entry
    // belongs to one case. The size is asserted before indexing.
    std::vector<Seen> seen;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto ms = 200 * static_cast<std::int64_t>(i);
        tap(ms, cases[i].make);
        at(ms + 100, [&] { seen.push_back({state().selected_mode, state().current_mode}); });
    }
    run();
    ASSERT_EQ(seen.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].selected, cases[i].selected);
        EXPECT_EQ(seen[i].current, cases[i].current);
    }
}

TEST_F(EditScreen, InTextModeThePrintableKeysAreTypedAndOnlyTheOthersAndPlusAreCommands) {
    tap(0, scan::T);
    std::uint64_t bells_before = 0;
    // Read after T has chosen Text mode and before the first typed key, so only bells from the
    // typed keys can make a difference.
    at(90, [&] { bells_before = bells(); });
    // "-", "#", "!", a digit, a letter, a space: typed, none of them a command.
    tap(100, scan::MINUS);
    shifted_tap(150, scan::THREE);
    shifted_tap(200, scan::ONE);
    tap(250, scan::NINE);
    tap(300, scan::D);
    tap(350, scan::Q);
    at(450, [&] {
        // Each expectation answers one of the keys above. As commands, "-" would have made the
        // palette 1, "#" the background 1, "!" the precedence 2, "9" the speed 8 and "d" the mode
        // Dot, while "q" would have rung the bell.
        EXPECT_EQ(state().palette, 0);
        EXPECT_EQ(state().background, 0);
        EXPECT_EQ(state().precedence[1], 1);
        EXPECT_EQ(state().speed, 4);
        EXPECT_EQ(state().current_mode, MODE_TEXT);
        EXPECT_EQ(bells(), bells_before) << "an unlisted letter is typed, not refused";
    });
    // F-keys, Esc and "+" still work.
    tap(500, scan::F3);
    at(600, [&] { EXPECT_EQ(state().current_colour, 2); });
    shifted_tap(700, scan::EQUALS);
    at(800, [&] { EXPECT_EQ(state().edit_screen_active, FLAG_OFF); });
    run();
}

TEST_F(EditScreen, ALetterTypedWithShiftTurnsRepeatOn) {
    std::vector<std::uint8_t> repeat;
    // Shift has to be down before the letter is tapped and stay down past it, because the flag is
    // set from the letter's own key press.
    press(0, scan::LEFT_SHIFT);
    tap(10, scan::L);
    release(100, scan::LEFT_SHIFT);
    at(150, [&] { repeat.push_back(state().repeat_flag); });
    tap(200, scan::L);
    at(300, [&] { repeat.push_back(state().repeat_flag); });
    run();
    ASSERT_EQ(repeat.size(), 2u);
    // Bit 7 clear means Repeat is on and bit 7 set means it is off. The second L, typed without
    // Shift, must turn it off although the mode stays the same.
    EXPECT_EQ(repeat[0] & 0x80, 0) << "Repeat on";
    EXPECT_EQ(repeat[1] & 0x80, 0x80) << "Repeat off";
}

TEST_F(EditScreen, EscDropsTheCollectedPointsAndTheirMarkers) {
    tap(0, scan::L);
    confirm(100);
    tap(250, scan::RIGHT);
    tap(300, scan::RIGHT);
    // Confirms that there is a marker to drop: without this check the one cross-hair seen after
    // Esc would prove little.
    at(400, [&] { expect_cross_hairs_at({{160, 100}, {170, 100}}); });
    tap(450, scan::ESC);
    at(550, [&] {
        EXPECT_EQ(state().current_mode, MODE_LINE);
        expect_cross_hairs_at({{170, 100}});
    });
    // The next point is a new line's first: marked, not joined to the dropped one.
    confirm(600);
    tap(750, scan::DOWN);
    tap(800, scan::DOWN);
    // The cursor has gone down two steps of five. expect_cross_hairs_at() allows no other points,
    // so a line from the dropped point at (160, 100) would make this fail.
    at(900, [&] { expect_cross_hairs_at({{170, 100}, {170, 110}}); });
    run();
}

TEST_F(EditScreen, EnterKeepsThePictureForBackspaceWhichPutsItBack) {
    on_machine(0, [&](machine::Machine&) { set_code({5, 5}, 2); });
    tap(100, scan::ENTER);
    at(200, [&] {
        // Colour 2 at x = 5 is 2 << 4 = 0x20. Together with the zero near the cursor it shows that
        // the cross-hair is taken off before the picture is stored.
        EXPECT_EQ(byte_of(undo_copy(), {5, 5}), 0x20);
        EXPECT_EQ(byte_of(undo_copy(), {160, 99}), 0) << "the undo copy holds no cursor";
    });
    // Added after Enter, so it is on the screen but not in the undo copy; Backspace has to remove
    // it and keep (5, 5).
    on_machine(300, [&](machine::Machine&) { set_code({7, 7}, 1); });
    tap(400, scan::BACKSPACE);
    at(500, [&] {
        EXPECT_EQ(code_at({5, 5}), 2);
        EXPECT_EQ(code_at({7, 7}), 0);
        EXPECT_EQ(set_points().size(), 21u) << "the picture and the one cursor";
    });
    run();
}

TEST_F(EditScreen, BackspaceWhileTheFormIsShownPutsThePictureBackThenStartsFormAgain) {
    std::uint8_t form_byte = 0;
    on_machine(0, [&](machine::Machine& m) {
        // The form holds a point of colour 3 at (0, 0); the picture one of colour 2 at (5, 5).
        m.memory().write8(machine::FarAddr{state().form_buffer_segment, 0}, 0xC0);
        set_code({5, 5}, 2);
    });
    // Enter stores the picture while it is still on the screen. This is the copy that Backspace
    // brings back later, when the form is showing.
    tap(50, scan::ENTER);
    tap(100, scan::SLASH);
    // "/" exchanges the two: the form's point is now on the screen and the picture's point is not.
    at(200, [&] {
        EXPECT_EQ(state().form_shown, FLAG_ON);
        EXPECT_EQ(code_at({0, 0}), 3);
        EXPECT_EQ(code_at({5, 5}), 0);
    });
    tap(300, scan::BACKSPACE);
    at(400, [&] {
        EXPECT_EQ(state().form_shown, FLAG_ON) << "Form starts again on the form";
        EXPECT_EQ(state().current_mode, MODE_SELECT);
        EXPECT_EQ(code_at({0, 0}), 3);
        // 0x20A1 is the offset of the point (5, 5) in the picture's layout. It is read after
        // Backspace, when the picture has been restored and then exchanged with the form once
        // more.
        form_byte = f.machine().memory().read8(machine::FarAddr{state().form_buffer_segment, 0x20A1});
    });
    run();
    EXPECT_EQ(form_byte, 0x20) << "the picture, with its point at (5, 5), waits in the form buffer";
}

TEST_F(EditScreen, ThePaletteKeyDoesNothingWhileTheFormIsShown) {
    tap(0, scan::SLASH);
    tap(100, scan::MINUS);
    at(200, [&] {
        EXPECT_EQ(state().palette, 0);
        EXPECT_EQ(state().form_shown, FLAG_ON);
    });
    run();
}

TEST_F(EditScreen, ZoomShowsTheBlockOutlineUpAndLeftOfTheCursorKeptOnThePicture) {
    std::vector<Point> corners;
    // Chooses Zoom at the given time and notes the outline's upper left corner 100 ms later. The
    // calls push in time order, which the final comparison relies on.
    auto zoom_at = [&](std::int64_t ms) {
        tap(ms, scan::Z);
        at(ms + 100, [&] {
            EXPECT_EQ(state().current_mode, MODE_APPLY);
            EXPECT_EQ(pen(PEN_LIVE).marker, MARKER_BLOCK);
            EXPECT_EQ(set_points().size(), 28u) << "the four corner marks";
            corners.push_back(cursor());
        });
    };
    zoom_at(0);
    // To the top-left corner, then to the bottom-right one, at nine points a pass.
    tap(200, scan::D);
    tap(250, scan::NINE);
    // The keys are held for longer than the way needs. From the corner at (0, 0) to column 319
    // takes 36 passes of nine points, about 1800 ms; Page Down stays down for 2300 ms.
    press(300, scan::HOME);
    release(1800, scan::HOME);
    zoom_at(1900);
    tap(2100, scan::D);
    press(2200, scan::PAGE_DOWN);
    release(4500, scan::PAGE_DOWN);
    zoom_at(4600);
    run();
    // The outline is placed 13 columns left of the cursor and 10 rows up: (160, 100) gives (147,
    // 90). At (0, 0) that would be negative, so it is held at (0, 0). At (319, 199) it would be
    // (306, 189), but it is held at (294, 180), which leaves 26 columns and 20 rows to the far
    // edges.
    EXPECT_EQ(corners, (std::vector<Point>{{147, 90}, {0, 0}, {294, 180}}));
}

TEST_F(EditScreen, PlusLeavesForTheMenuWithThePictureInTheUndoCopyAndComesBackToIt) {
    on_machine(0, [&](machine::Machine&) { set_code({5, 5}, 2); });
    tap(50, scan::L);
    confirm(100);
    shifted_tap(250, scan::EQUALS);
    at(350, [&] {
        EXPECT_EQ(state().edit_screen_active, FLAG_OFF);
        // Mode 3 is the 80-column text mode of the menu. The picture is no longer on the screen
        // then, so the undo copy is what it can come back from.
        EXPECT_EQ(f.machine().memory().read8(0x449), 3);
        std::vector<std::uint8_t> copy(undo_copy().begin(), undo_copy().end());
        std::vector<std::uint8_t> expected(0x4000, 0);
        // The same sum as byte_of() for (5, 5), with 5 / 4 = 1 as the byte in the row. All 0x4000
        // bytes are compared, so any trace of the cursor or the marker at (160, 100) would show.
        expected[(5 % 2) * 0x2000 + (5 / 2) * 80 + 1] = 0x20;
        EXPECT_EQ(copy, expected) << "the picture without the cursor or the marker";
    });
    shifted_tap(400, scan::EQUALS);
    at(500, [&] {
        EXPECT_EQ(state().edit_screen_active, FLAG_ON);
        EXPECT_EQ(state().current_mode, MODE_LINE);
        EXPECT_EQ(code_at({5, 5}), 2);
        EXPECT_EQ(set_points().size(), 21u);
    });
    // The point confirmed before is dropped: the next one is a new line's first.
    confirm(600);
    tap(750, scan::DOWN);
    tap(800, scan::DOWN);
    // The two cross-hairs mark a first point and the cursor ten rows below it. Had the point from
    // before the menu been kept, this confirmation would have finished a line and left one
    // cross-hair.
    at(900, [&] { expect_picture({{{5, 5}, 2}}, {{160, 100}, {160, 110}}); });
    run();
}

// --- the block operations ---

TEST_F(EditScreen, ACopyChainWithRepeatStampsCopiesAndBackspaceTakesOffOnlyTheLastOne) {
    // Three points in three colours at corners of the block to be copied. They make a shifted,
    // mirrored or incomplete copy show up in the final comparison.
    on_machine(0, [&](machine::Machine&) {
        set_code({160, 100}, 1);
        set_code({165, 100}, 2);
        set_code({165, 105}, 3);
    });
    // Typing Y with Shift turns Repeat on, which is what lets one selection be stamped again and
    // again.
    press(0, scan::LEFT_SHIFT);
    tap(10, scan::Y);
    release(100, scan::LEFT_SHIFT);
    confirm(150);
    // One step right and one down put the second corner at (165, 105), so the block is 6 x 6
    // points and holds all three colours.
    tap(200, scan::RIGHT);
    tap(300, scan::DOWN);
    confirm(400);  // the block is selected: its outline is the cursor
    at(490, [&] {
        EXPECT_EQ(state().current_mode, MODE_PLACE);
        // The pen goes from the second corner to the block's upper left one, and positions from
        // here on mean that corner.
        EXPECT_EQ(cursor(), (Point{160, 100}));
    });
    confirm(500);  // the source where it stands
    tap(600, scan::RIGHT);
    tap(700, scan::RIGHT);
    confirm(800);  // a copy at (170, 100)
    tap(900, scan::RIGHT);
    tap(1000, scan::RIGHT);
    confirm(1100);  // a copy of it at (180, 100)
    at(1190, [&] {
        EXPECT_EQ(state().current_mode, MODE_APPLY);
        EXPECT_EQ(pen(PEN_LIVE).marker, MARKER_BLOCK);
        EXPECT_EQ(cursor(), (Point{180, 100}));
    });
    tap(1200, scan::BACKSPACE);
    at(1300, [&] {
        EXPECT_EQ(state().current_mode, MODE_SELECT);
        EXPECT_EQ(state().selected_mode, MODE_COPY);
        // The points of the last copy, at 180 and 185, are gone; the source and the copy at 170
        // remain. Copy starts again at selecting, with the cross-hair at (180, 100), where the
        // outline stood.
        expect_picture({{{100, 160}, 1}, {{100, 165}, 2}, {{105, 165}, 3},
                        {{100, 170}, 1}, {{100, 175}, 2}, {{105, 175}, 3}},
                       {{180, 100}});
    });
    run();
}

TEST_F(EditScreen, ASelectionInOneColumnBeepsAndSelectsAgain) {
    std::uint64_t before = 0;
    tap(0, scan::E);
    at(50, [&] { before = bells(); });
    confirm(100);
    // Moves straight down, so both corners have x = 160 and the block would be one column wide.
    tap(200, scan::DOWN);
    confirm(300);
    at(400, [&] {
        EXPECT_EQ(bells() - before, 1u);
        EXPECT_EQ(state().current_mode, MODE_SELECT);
        // One cross-hair, back at the first corner and not at (160, 105), where the second was
        // confirmed: the first corner's marker is gone and the selection starts anew.
        expect_cross_hairs_at({{160, 100}});
    });
    run();
}

// --- the game port ---



class EditScreenWithJoystick : public EditScreen {
protected:
    // The device block tells the program to steer by joystick. The stick is centred at the start,
    // so the cursor stands still until a test moves it.
    EditScreenWithJoystick() : EditScreen(frontend::device_block_for(frontend::PointingDevice::joystick)) {
        f.host().after_ms(0, [](machine::Machine& m) { set_stick(m, frontend::STICK_CENTRE, frontend::STICK_CENTRE); });
    }
    // Axis 0 runs from left to right and axis 1 from top to bottom, so the largest x with y = 0 is
    // up and to the right.
    static void set_stick(machine::Machine& m, std::uint16_t x, std::uint16_t y) {
        m.game_port().set_axis(0, x);
        m.game_port().set_axis(1, y);
    }
};

TEST_F(EditScreenWithJoystick, TheStickOffCentreMovesTheCursorSpeedPlusOnePointsAPass) {
    std::vector<Point> seen;
    on_machine(0, [](machine::Machine& m) { set_stick(m, frontend::STICK_MAX, 0); });  // up and to the right
    // Reading the port makes a pass longer than the 50 ms between samples, so two samples may show
    // the same position. The checks therefore ask for whole steps of five and overall progress,
    // not for a fixed step between samples.
    for (int ms = 25; ms <= 225; ms += 50) at(ms, [&] { seen.push_back(cursor()); });
    on_machine(230, [](machine::Machine& m) { set_stick(m, frontend::STICK_CENTRE, frontend::STICK_CENTRE); });
    Point later{};
    at(500, [&] { later = cursor(); });
    run();
    ASSERT_EQ(seen.size(), 5u);
    for (Point p : seen) {
        EXPECT_EQ((p.x - 160) % 5, 0) << p.x;
        // Up lowers y while right raises x: after two passes the cursor is at (170, 90), and 10
        // equals 100 - 90.
        EXPECT_EQ(p.x - 160, 100 - p.y) << "diagonally";
    }
    EXPECT_GT(seen.back().x, seen.front().x);
    EXPECT_EQ(later, seen.back()) << "the centred stick leaves the cursor where it is";
}

TEST_F(EditScreenWithJoystick, TheButtonConfirmsAPointOnceItIsLetGo) {
    tap(0, scan::L);
    on_machine(100, [](machine::Machine& m) { m.game_port().set_button(0, true); });
    // Held, the button has confirmed nothing yet; nothing on the screen tells it either.
    at(300, [&] { EXPECT_EQ(state().points_needed, 2); });
    on_machine(400, [](machine::Machine& m) { m.game_port().set_button(0, false); });
    // The stick up and to the right: the point's marker stays where it was confirmed.
    on_machine(500, [](machine::Machine& m) { set_stick(m, frontend::STICK_MAX, 0); });
    on_machine(650, [](machine::Machine& m) { set_stick(m, frontend::STICK_CENTRE, frontend::STICK_CENTRE); });
    at(750, [&] {
        EXPECT_NE(cursor(), (Point{160, 100}));
        // How far the stick has carried the cursor depends on when the passes fall, so the
        // cursor's own position serves as the second centre. The line before makes sure that it
        // has moved off the confirmed point.
        expect_cross_hairs_at({{160, 100}, cursor()});
    });
    run();
}

class EditScreenWithPad : public EditScreen {
protected:
    // The pen starts lifted, so the pad gives no position and tests can steer by keyboard until
    // they put the pen down.
    EditScreenWithPad() : EditScreen(frontend::device_block_for(frontend::PointingDevice::pad)) {
        f.host().after_ms(0, [](machine::Machine& m) { lift_pen(m); });
    }
    static void lift_pen(machine::Machine& m) { testing_support::lift_pad_pen(m); }
    static void pen_at(machine::Machine& m, int x, int y) { testing_support::put_pad_pen(m, x, y); }
};

TEST_F(EditScreenWithPad, ThePenPutsTheCursorWhereItPointsAndALiftedPenLeavesItThere) {
    on_machine(0, [](machine::Machine& m) { pen_at(m, 37, 150); });
    at(100, [&] {
        EXPECT_EQ(cursor(), (Point{37, 150}));
        expect_cross_hairs_at({{37, 150}});
    });
    on_machine(150, [](machine::Machine& m) { pen_at(m, 319, 0); });
    at(250, [&] { EXPECT_EQ(cursor(), (Point{319, 0})); });
    on_machine(300, [](machine::Machine& m) { lift_pen(m); });
    tap(350, scan::LEFT);
    // One tap of Left moves five points from where the pen was last, 319 to 314. The pen's old
    // position must not be applied again.
    at(450, [&] { EXPECT_EQ(cursor(), (Point{314, 0})) << "with the pen lifted the keyboard steers"; });
    run();
}

// A click far shorter than a pass (a pass and its game-port reading take
// about 62 ms) still sets a corner: the game port holds the press until the
// pass's reading has seen it. The second corner's press and release come at
// the same moment.
TEST_F(EditScreenWithPad, AShortClickInBoxModeSetsACorner) {
    tap(0, scan::B);
    on_machine(100, [](machine::Machine& m) { pen_at(m, 100, 50); });
    on_machine(200, [](machine::Machine& m) { m.game_port().set_button(0, true); });
    on_machine(210, [](machine::Machine& m) { m.game_port().set_button(0, false); });
    at(400, [&] { EXPECT_EQ((Point{pen(PEN_NEWEST).x, pen(PEN_NEWEST).y}), (Point{100, 50})); });
    // The pen moves well before the second click, so that a pass can read the new place first. The
    // corner must be (140, 80) and not the earlier (100, 50).
    on_machine(500, [](machine::Machine& m) {
        pen_at(m, 140, 80);
    });
    on_machine(633, [](machine::Machine& m) {
        m.game_port().set_button(0, true);
        m.game_port().set_button(0, false);
    });
    at(900, [&] {
        std::map<std::pair<int, int>, int> box;
        // Two rows and two columns in colour 1. The corners are assigned twice, which does no harm
        // in a map. The cross-hair on the second corner is inverted over them by expect_picture().
        for (int x = 100; x <= 140; ++x) box[{50, x}] = box[{80, x}] = 1;
        for (int y = 50; y <= 80; ++y) box[{y, 100}] = box[{y, 140}] = 1;
        expect_picture(box, {{140, 80}});
    });
    run();
}

// The pad puts the live pen anywhere at once: an outline is held where the
// whole block stays on the picture, as the direction keys hold it.
TEST_F(EditScreenWithPad, ThePenTakesABlockOutlineOnlyAsFarAsTheWholeBlockStaysOnThePicture) {
    tap(0, scan::Y);
    confirm(100);
    // Two steps right and two down from (160, 100) put the second corner at (170, 110), both ends
    // included in the block.
    tap(200, scan::RIGHT);
    tap(300, scan::RIGHT);
    tap(400, scan::DOWN);
    tap(500, scan::DOWN);
    confirm(600);  // a block of 11 x 11 points
    on_machine(700, [](machine::Machine& m) { pen_at(m, 318, 198); });
    at(800, [&] {
        EXPECT_EQ(state().current_mode, MODE_PLACE);
        // The block reaches ten points beyond its upper left corner, so 319 - 10 = 309 and 199 -
        // 10 = 189 are the furthest places for it. The pen's (318, 198) would put most of it off
        // the picture.
        EXPECT_EQ(cursor(), (Point{309, 189}));
        EXPECT_EQ(set_points().size(), 28u) << "the four corner marks, whole";
    });
    run();
}

}  // namespace
