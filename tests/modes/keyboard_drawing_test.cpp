// The edit screen as a user's script draws on it, in this process: the real
// program runs headless on the virtual clock from the menu, "+" brings up the
// edit screen, and the keys move the cross-hair from the middle at five
// points a tap and confirm points with the Space bar. The checks read the
// picture the run leaves (the figures, and the cross-hairs and outlines
// inverted over them) and the block files written through the menu.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "raster/figures.h"
#include "raster/pen_record.h"
#include "support/picture_points.h"
#include "support/program_fixture.h"
#include "support/scripted_program.h"
#include "support/test_folder.h"

namespace {

using testing_support::block_outline;
using testing_support::Codes;
using testing_support::cross_hair_points;
using testing_support::edit_script;
using testing_support::horizontal;
using testing_support::joined;
using testing_support::Points;
using testing_support::ScriptedProgram;
using testing_support::set_points_of;
using testing_support::shown_with;
using testing_support::vertical;
using testing_support::with_cursor;

// The picture once the keys have been typed on the edit screen.
std::vector<std::uint8_t> drawn_by(const std::string& keys) {
    testing_support::TestFolder drive;
    ScriptedProgram program(drive.path(), edit_script(keys));
    EXPECT_EQ(program.run().status(), 0);
    return program.frame_buffer();
}

// The points the circle walk gives about (cx, cy) through (px, py), drawn in
// colour 1 on an empty picture with the program's settings after start-up.
Points circle_points(int cx, int cy, int px, int py) {
    testing_support::ProgramFixture program;
    std::fill(program.picture_screen().begin(), program.picture_screen().end(), std::uint8_t{0});
    chroma::Context& ctx = program.context();
    ctx.state.current_colour = 1;
    chroma::place_pen(ctx, chroma::PEN_PREVIOUS, static_cast<std::uint16_t>(cx), static_cast<std::uint8_t>(cy));
    chroma::place_pen(ctx, chroma::PEN_NEWEST, static_cast<std::uint16_t>(px), static_cast<std::uint8_t>(py));
    chroma::draw_circle(ctx);
    Points points;
    for (const auto& [p, code] : set_points_of({program.picture_screen().begin(), program.picture_screen().end()}))
        points.push_back(p);
    return points;
}

Codes in_colour_one(const Points& points) {
    Codes codes;
    for (const auto& p : points) codes[p] = 1;
    return codes;
}

// Dots of colours 1, 2 and 3 at three corners of the block from (160, 100)
// to (165, 105), drawn from the middle at five points a tap.
const std::string THREE_DOTS = "confirm\nkey Right\nkey F3\nconfirm\nkey Down\nkey F4\nconfirm\n";
const Codes THREE_DOTS_DRAWN{{{160, 100}, 1}, {{165, 100}, 2}, {{165, 105}, 3}};
// From the cursor on the last dot: the block's corners, bottom-right last,
// and its place where it stands.
const std::string SELECT_THE_DOTS = "key Home\nconfirm\nkey Right\nkey Down\nconfirm\nconfirm\n";
const std::string FOUR_TAPS_RIGHT = "key Right\nkey Right\nkey Right\nkey Right\n";

Codes three_dots_and(const Codes& more) {
    Codes codes = THREE_DOTS_DRAWN;
    codes.insert(more.begin(), more.end());
    return codes;
}

// Colour 1 at (160, 100) and (165, 105), inside the block, and at (170, 110),
// outside it; colour 3 at (165, 100). The cursor ends on (165, 100).
const std::string FOUR_DOTS = "confirm\nkey Right\nkey Down\nconfirm\nkey Right\nkey Down\nconfirm\n"
                              "key Home\nkey Home\nkey Right\nkey F4\nconfirm\n";
const std::string SELECT_FROM_THE_LAST_DOT = "key Left\nconfirm\nkey Right\nkey Down\nconfirm\nconfirm";

// What a user types on the edit screen and what the picture then shows.
struct Drawing {
    const char* name;
    std::string keys;
    Codes (*shown)();
};

void PrintTo(const Drawing& d, std::ostream* out) { *out << d.name; }

class AScriptOnTheEditScreen : public ::testing::TestWithParam<Drawing> {};

TEST_P(AScriptOnTheEditScreen, LeavesThePictureItDraws) {
    EXPECT_EQ(set_points_of(drawn_by(GetParam().keys)), GetParam().shown());
}

INSTANTIATE_TEST_SUITE_P(
    Figures, AScriptOnTheEditScreen,
    ::testing::Values(
        // Without Repeat a figure asks for two new points: the next point is only marked.
        Drawing{"ALineAndThenTheFirstPointOfTheNext",
                "type l\nconfirm\nkey Right\nkey Right\nconfirm\nkey Down\nkey Down\nconfirm\nkey Right\nkey Right",
                [] { return shown_with(in_colour_one(horizontal(160, 170, 100)),
                                       joined({cross_hair_points(170, 110), cross_hair_points(180, 110)})); }},
        Drawing{"ALineChainWithRepeatJoinsEachLineToTheLast",
                "down Shift\ntype l\nup Shift\nconfirm\nkey Right\nkey Right\nconfirm\nkey Down\nkey Down\nconfirm\n"
                "key Right\nkey Right\nconfirm",
                [] {
                    return with_cursor(joined({horizontal(160, 170, 100), vertical(170, 101, 110), horizontal(171, 180, 110)}),
                                       180, 110);
                }},
        Drawing{"ABoxAndThenTheFirstCornerOfTheNext",
                "type b\nconfirm\nkey Right\nkey Right\nkey Right\nkey Right\nkey Down\nkey Down\nkey Down\nconfirm\n"
                "key Right\nconfirm\nkey Right",
                [] {
                    return shown_with(in_colour_one(joined({horizontal(160, 180, 100), horizontal(160, 180, 115),
                                                            vertical(160, 101, 114), vertical(180, 101, 114)})),
                                      joined({cross_hair_points(185, 115), cross_hair_points(190, 115)}));
                }},
        Drawing{"ABoxOfNoHeightIsALine", "type b\nconfirm\nkey Left\nkey Left\nconfirm",
                [] { return with_cursor(horizontal(150, 160, 100), 150, 100); }},
        // Boxes (160, 100)-(170, 110) and (160, 100)-(180, 110); the first corner keeps a marker.
        Drawing{"BoxesWithRepeatShareTheirFirstCorner",
                "down Shift\ntype b\nup Shift\nconfirm\nkey Right\nkey Right\nkey Down\nkey Down\nconfirm\n"
                "key Right\nkey Right\nconfirm",
                [] {
                    return shown_with(with_cursor(joined({horizontal(160, 180, 100), horizontal(160, 180, 110),
                                                          vertical(160, 101, 109), vertical(170, 101, 109),
                                                          vertical(180, 101, 109)}),
                                                  180, 110),
                                      cross_hair_points(160, 100));
                }},
        // The circle ends with the cursor on its centre; the next point is only marked.
        Drawing{"ACircleAndThenTheFirstPointOfTheNext",
                "type c\nconfirm\nkey Down\nkey Down\nconfirm\nkey Right\nkey Right\nconfirm\nkey Right",
                [] {
                    return shown_with(in_colour_one(circle_points(160, 100, 160, 110)),
                                      joined({cross_hair_points(170, 100), cross_hair_points(175, 100)}));
                }},
        // With Repeat the centre stays: each point is the rim of the next circle about it.
        Drawing{"CirclesWithRepeatShareTheirCentre",
                "down Shift\ntype c\nup Shift\nconfirm\nkey Down\nkey Down\nconfirm\nkey Down\nkey Down\nkey Down\n"
                "key Down\nconfirm",
                [] {
                    return with_cursor(joined({circle_points(160, 100, 160, 110), circle_points(160, 100, 160, 120)}),
                                       160, 100);
                }},
        // A circle of no radius beeps and draws nothing; the next point is only marked.
        Drawing{"ACircleOfNoRadiusAndThenTheFirstPointOfTheNext", "type c\nconfirm\nconfirm\nkey Right\nconfirm\nkey Right",
                [] { return shown_with({}, joined({cross_hair_points(165, 100), cross_hair_points(170, 100)})); }}),
    [](const auto& test) { return std::string(test.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Blocks, AScriptOnTheEditScreen,
    ::testing::Values(
        Drawing{"ACopy", THREE_DOTS + "type y\n" + SELECT_THE_DOTS + FOUR_TAPS_RIGHT + "confirm",
                [] {
                    return shown_with(three_dots_and({{{180, 100}, 1}, {{185, 100}, 2}, {{185, 105}, 3}}),
                                      cross_hair_points(185, 105));
                }},
        Drawing{"AMirroredCopy", THREE_DOTS + "type m\n" + SELECT_THE_DOTS + FOUR_TAPS_RIGHT + "confirm",
                [] {
                    return shown_with(three_dots_and({{{185, 100}, 1}, {{180, 100}, 2}, {{180, 105}, 3}}),
                                      cross_hair_points(185, 105));
                }},
        Drawing{"AnUpendedCopy", THREE_DOTS + "type u\n" + SELECT_THE_DOTS + FOUR_TAPS_RIGHT + "confirm",
                [] {
                    return shown_with(three_dots_and({{{180, 105}, 1}, {{185, 105}, 2}, {{185, 100}, 3}}),
                                      cross_hair_points(185, 105));
                }},
        // The cross-hair is where the live pen was kept with the picture.
        Drawing{"ACopyTakenOffByBackspace", THREE_DOTS + "type y\n" + SELECT_THE_DOTS + FOUR_TAPS_RIGHT + "confirm\nkey Backspace",
                [] { return shown_with(THREE_DOTS_DRAWN, cross_hair_points(180, 100)); }},
        // The last copy mirrored again, and the outline stays on it.
        Drawing{"MirrorWithRepeatTurnsTheLastCopyBack",
                THREE_DOTS + "down Shift\ntype m\nup Shift\n" + SELECT_THE_DOTS + FOUR_TAPS_RIGHT + "confirm\n" +
                    FOUR_TAPS_RIGHT + "confirm",
                [] {
                    return shown_with(three_dots_and({{{185, 100}, 1}, {{180, 100}, 2}, {{180, 105}, 3},
                                                      {{200, 100}, 1}, {{205, 100}, 2}, {{205, 105}, 3}}),
                                      block_outline(200, 100, 205, 105));
                }},
        // The menu's Swap Color asks for the colour to replace (F2: 1) and the new one (F3: 2).
        Drawing{"ASwapOnlyInsideTheBlock", FOUR_DOTS + "type +\ntype s\nkey F2\nkey F3\ntype +\n" + SELECT_FROM_THE_LAST_DOT,
                [] {
                    return shown_with({{{160, 100}, 2}, {{165, 100}, 3}, {{165, 105}, 2}, {{170, 110}, 1}},
                                      cross_hair_points(165, 105));
                }},
        Drawing{"AnEraseOnlyInsideTheBlock", FOUR_DOTS + "type e\n" + SELECT_FROM_THE_LAST_DOT,
                [] { return shown_with({{{170, 110}, 1}}, cross_hair_points(165, 105)); }}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(KeyboardDrawing, DotsLaidWhileSpaceIsHeldAreOnePointApart) {
    testing_support::TestFolder drive;
    ScriptedProgram program(drive.path(), testing_support::from_the_menu("type +\nwait 100ms\ndown Space\nwait 10ms\n"
                                                                          "down Right\nwait 300ms\nup Right\nup Space\nwait 100ms\n"));
    ASSERT_EQ(program.run().status(), 0);
    auto points = set_points_of(program.frame_buffer());
    int end = 160;
    while (points.count({end + 1, 100}) && points[{end + 1, 100}] != 3) ++end;
    EXPECT_GE(end - 160, 4) << "a dot every pass, one point apart";
}

// The pad's pen drawn along a row with its button held: each pass lays a dot
// where the pen is, joined to the last by a line, so a fast pen leaves no gap.
// Column c is the count 33 + 2c, row r is 33 + 2r.
TEST(KeyboardDrawing, APadStrokeInDotModeIsOneLineFromWhereThePenWentDownToWhereItCameUp) {
    testing_support::TestFolder drive;
    std::string stroke = "type +\nwait 100ms\npad 233 133\nwait 100ms\nbutton down\nwait 100ms\n";
    for (int count = 243; count <= 273; count += 10) stroke += "pad " + std::to_string(count) + " 133\nwait 100ms\n";
    stroke += "button up\nwait 100ms\npad off\nwait 100ms\n";
    ScriptedProgram program(drive.path(), testing_support::from_the_menu(stroke), {}, {"--device", "pad"});
    ASSERT_EQ(program.run().status(), 0);
    EXPECT_EQ(set_points_of(program.frame_buffer()), with_cursor(horizontal(100, 120, 50), 120, 50));
}

// --- blocks through the menu's files ---

std::vector<std::uint8_t> bytes_of(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(KeyboardDrawing, ABlockSavedThroughTheMenuIsWrittenExactlyAndLoadsBackWhereItIsPlaced) {
    testing_support::TestFolder drive;
    // A dot at (160, 100); then Block Save of the 3 x 2 block from there.
    ScriptedProgram save(drive.path(), edit_script("confirm\ntype +") +
                                           testing_support::io_with_new_name("type b\ntype s", "blk") + "wait 100ms\n" +
                                           testing_support::edit_keys("type 1\nconfirm\nkey Right\nkey Right\nkey Down\n"
                                                                      "confirm\nconfirm") +
                                           "wait 200ms\n");
    ASSERT_EQ(save.run().status(), 0);
    const auto file = bytes_of(drive.path() / "BLK.BLK");
    ASSERT_EQ(file.size(), 128u);
    EXPECT_EQ(std::vector<std::uint8_t>(file.begin(), file.begin() + 7),
              (std::vector<std::uint8_t>{0x02, 0x00, 0x01, 0x00, 0x10, 0x00, 0x00}))
        << "spans 2 and 1, then the codes 1 0 0 / 0 0 0 two to a byte";
    EXPECT_NE(save.row(15).find("Current Mode is  Dot"), std::string::npos) << "back in the menu, in Dot";

    // A new run loads it: the outline centred at (159, 100); a point lays it there.
    const std::string load_and_lay = testing_support::from_the_menu(
        testing_support::io_with_new_name("type b\ntype l", "blk") + "wait 100ms\n" + testing_support::edit_keys("confirm"));
    ScriptedProgram load(drive.path(), load_and_lay + "wait 100ms\ntype +\nwait 100ms\ntype +\nwait 200ms\n");
    ASSERT_EQ(load.run().status(), 0);
    EXPECT_EQ(set_points_of(load.frame_buffer()), with_cursor({{159, 100}}, 159, 100));

    // Backspace after a placement takes away that placement only.
    ScriptedProgram undo(drive.path(), load_and_lay + "wait 100ms\nkey Backspace\nwait 200ms\ntype +\nwait 100ms\ntype +\nwait 200ms\n");
    ASSERT_EQ(undo.run().status(), 0);
    EXPECT_EQ(set_points_of(undo.frame_buffer()), with_cursor({}, 159, 100));
}

TEST(KeyboardDrawing, FormXferStampsTheFormsBlockAsOftenAsAPlaceIsConfirmed) {
    testing_support::TestFolder drive;
    // A picture with a dot at (160, 100) saved, a new picture, that file as the form.
    // Form Xfer: the block (160, 100)-(161, 101) chosen on the form (Place starts
    // on its top-left corner), then two copies, 10 and 20 points to the right.
    const std::string ten_right = "type 9\nkey Right\ntype 1\nkey Right\n";
    ScriptedProgram program(drive.path(), edit_script("confirm\ntype +") + testing_support::io_with_new_name("type s", "form") +
                                              "type n\nwait 60ms\ntype y\nwait 200ms\n" +
                                              testing_support::io_with_new_name("type /", "form") +
                                              "type /\nwait 60ms\ntype +\nwait 200ms\n" +
                                              testing_support::edit_keys("type 1\nconfirm\nkey Right\nkey Down\nconfirm\n"
                                                                         "confirm\n" + ten_right + "confirm\n" + ten_right +
                                                                         "confirm\ntype d") +
                                              "wait 200ms\n");
    ASSERT_EQ(program.run().status(), 0);
    const Codes points = set_points_of(program.frame_buffer());
    auto code = [&](int x, int y) {
        const auto found = points.find({x, y});
        return found == points.end() ? 0 : found->second;
    };
    EXPECT_EQ(code(160, 100), 0) << "the picture was new: the dot is on the form only";
    EXPECT_EQ(code(170, 100), 1) << "the first copy";
    EXPECT_EQ(code(180, 100), 1) << "the second copy of the same block, under the cursor's middle";
}

}  // namespace
