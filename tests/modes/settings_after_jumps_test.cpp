// The user's drawing settings after the operations that draw with settings of
// their own, each ended by the jump nearest to it: the menu key after a Paint
// walk that Esc abandoned, the open before Block Load's next placement
// finding the block file gone, the menu key in Text mode, from Zoom's grid
// (straight, or after Esc back to the outline), after an Xfer, and while the
// cursor and a point's marker are on the picture. The whole program runs
// headless from a script; afterwards the record, the menu's fields on the
// text page and the picture the menu keeps (in the undo copy) are read.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "machine/dos/dos_faults.h"
#include "machine/machine.h"
#include "state/editor_state.h"
#include "support/drawing_settings.h"
#include "support/scripted_program.h"
#include "support/test_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace chroma;
using testing_support::drawing_settings_of;
using testing_support::from_the_menu;
using testing_support::io_with_new_name;
using testing_support::ScriptedProgram;
using Settings = testing_support::DrawingSettings;
using Bytes = std::vector<std::uint8_t>;
using Points = std::map<std::pair<int, int>, int>;  // (x, y) and the colour code of each point not 0

// --- the menu's keys for the settings, and the edit screen's ---

const std::string KEYS_FILL_DOWN = "type f\nwait 60ms\ntype d\nwait 60ms\n";
const std::string KEYS_NEXT_WIDTH = "type w\nwait 60ms\n";
std::string colour_key(const std::string& key) { return "key " + key + "\nwait 60ms\n"; }
const std::string TO_THE_EDIT_SCREEN = "type +\nwait 300ms\n";
const std::string TO_THE_MENU = "type +\nwait 300ms\n";
const std::string CONFIRM = "down Space\nwait 100ms\nup Space\nwait 300ms\n";
std::string taps(const std::string& key, int count) {
    std::string keys;
    for (int i = 0; i < count; ++i) keys += "key " + key + "\nwait 60ms\n";
    return keys;
}

// --- what is read after the run ---

constexpr Settings WHOLE_PICTURE_BOUNDS{0, 0, 0, 0, 319, 0, 199};
Settings with(int colour, int fill, int width, Settings bounds = WHOLE_PICTURE_BOUNDS) {
    bounds.colour = colour;
    bounds.fill = fill;
    bounds.width = width;
    return bounds;
}
// Computed again for width Medium: one point in from every edge.
constexpr Settings MEDIUM_BOUNDS{0, 0, 0, 1, 318, 1, 198};

// The fill, width and mode fields of the menu, as their cells show them.
struct MenuFields {
    std::string fill, width, mode;
    bool operator==(const MenuFields&) const = default;
};

std::ostream& operator<<(std::ostream& out, const MenuFields& f) {
    return out << "fill '" << f.fill << "', width '" << f.width << "', mode '" << f.mode << "'";
}

std::string cells(const Bytes& page, int row, int column, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += static_cast<char>(page[static_cast<std::size_t>(row * 80 + column + i) * 2]);
    return text;
}

MenuFields menu_fields(ScriptedProgram& program) {
    const Bytes page = program.frame_buffer();
    return {cells(page, 9, 53, 7), cells(page, 10, 53, 8), cells(page, 15, 59, 10)};
}

Points points_of(std::span<const std::uint8_t> picture) {
    Points points;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const std::uint8_t byte = picture[static_cast<std::size_t>((y % 2) * 0x2000 + (y / 2) * 80 + x / 4)];
            if (const int code = (byte >> (6 - 2 * (x % 4))) & 3; code != 0) points[{x, y}] = code;
        }
    return points;
}

Points row_of(int y, int x_from, int x_to, int code) {
    Points points;
    for (int x = x_from; x <= x_to; ++x) points[{x, y}] = code;
    return points;
}

// "A" of the built-in font at width Medium, every point two points wide, from
// the cell's corner.
Points glyph_a_at_width_medium(int x0, int y0, int code) {
    constexpr std::uint8_t ROWS[] = {0x30, 0x78, 0xCC, 0xCC, 0xFC, 0xCC, 0xCC, 0x00};
    Points points;
    for (int row = 0; row < 8; ++row)
        for (int bit = 0; bit < 8; ++bit)
            if (ROWS[row] & (0x80 >> bit)) {
                points[{x0 + 2 * bit, y0 + row}] = code;
                points[{x0 + 2 * bit + 1, y0 + row}] = code;
            }
    return points;
}

// --- the cases ---

const std::string HELP_ROW = "           Use  SHIFT  with Option Letter for Repeat Feature.";

struct JumpCase {
    const char* name;
    std::string script;
    Settings settings;
    MenuFields fields;
    Points picture;
    // The first row of the menu's prompt area: the help, or a file error.
    std::string prompt_row = HELP_ROW;
    // Block Load's file, gone after the read of its first record.
    std::optional<Bytes> block_file = std::nullopt;
};

// Spans 1 and 1: the codes 1 2 / 3 1 in one record.
Bytes two_by_two_block() {
    Bytes block{0x01, 0x00, 0x01, 0x00, 0x12, 0x31};
    block.resize(128, 0);
    return block;
}

std::vector<JumpCase> jump_cases() {
    // Fill Down, width Medium (or Large) and a colour chosen in the menu; then the edit screen.
    const std::string fill_down_medium = KEYS_FILL_DOWN + KEYS_NEXT_WIDTH;
    Points xfer_picture = {{{159, 99}, 2}, {{160, 99}, 2}, {{161, 99}, 2}, {{159, 100}, 2}, {{159, 101}, 2},
                           {{190, 100}, 2}, {{191, 100}, 2}, {{190, 101}, 2}, {{191, 101}, 2}};
    Points painted = row_of(100, 160, 319, 2);
    painted[{319, 101}] = 2;
    return {
        // The walk goes right from the seed to the edge and first turns on
        // stepping down to (319, 101); Esc, waiting then, abandons it there.
        {"EscDuringPaint",
         from_the_menu(fill_down_medium + colour_key("F3") + TO_THE_EDIT_SCREEN) +
             "type p\nwait 100ms\ndown Space\nwait 100ms\nup Space\nkey Esc\nwait 300ms\n" + TO_THE_MENU,
         with(2, FILL_DOWN, WIDTH_MEDIUM, MEDIUM_BOUNDS), {" Down  ", " Medium ", " Paint    "}, painted},
        // The block is laid at its centred place; the open before the next
        // placement finds no file and goes to the menu with the message.
        {"BlockFileGoneDuringBlockLoad",
         from_the_menu(fill_down_medium + colour_key("F8") + io_with_new_name("type b\ntype l", "pic")) + "wait 100ms\n" +
             CONFIRM,
         with(5, FILL_DOWN, WIDTH_MEDIUM, MEDIUM_BOUNDS), {" Down  ", " Medium ", " Dot      "},
         {{{160, 100}, 1}, {{161, 100}, 2}, {{160, 101}, 3}, {{161, 101}, 1}}, "     Trouble -  File is NOT on the disk.",
         two_by_two_block()},
        // The cursor snaps to the cell at (160, 96); "A" is drawn there in single points.
        {"MenuKeyInTextMode",
         from_the_menu(fill_down_medium + colour_key("F4") + TO_THE_EDIT_SCREEN) + "type t\nwait 100ms\ntype A\nwait 100ms\n" +
             TO_THE_MENU,
         with(3, FILL_DOWN, WIDTH_MEDIUM), {" Down  ", " Medium ", " Text     "}, glyph_a_at_width_medium(160, 96, 3)},
        // The grid's cell (13, 10), painted with the colour the pattern became,
        // is the point (159, 99) of the block at (147, 90). Zoom's own width stays Small.
        {"MenuKeyFromZoomsGrid",
         from_the_menu(fill_down_medium + colour_key("F8") + TO_THE_EDIT_SCREEN) + "type z\nwait 100ms\n" + CONFIRM +
             "down Space\nwait 150ms\nup Space\nwait 100ms\n" + TO_THE_MENU,
         with(1, FILL_DOWN, WIDTH_SMALL), {" Down  ", " Small  ", " BLK Zoom "}, {{{159, 99}, 1}}},
        {"EscFromZoomsGridThenTheMenuKey",
         from_the_menu(fill_down_medium + colour_key("F8") + TO_THE_EDIT_SCREEN) + "type z\nwait 100ms\n" + CONFIRM +
             "down Space\nwait 150ms\nup Space\nwait 100ms\nkey Esc\nwait 300ms\n" + TO_THE_MENU,
         with(1, FILL_DOWN, WIDTH_SMALL), {" Down  ", " Small  ", " BLK Zoom "}, {{{159, 99}, 1}}},
        // A dot of width Medium at (160, 100), then Fill Down; the block from
        // (160, 100) to (170, 110) is moved 30 points right, its source cleared.
        {"MenuKeyAfterXfer",
         from_the_menu(KEYS_NEXT_WIDTH + colour_key("F3") + TO_THE_EDIT_SCREEN) + CONFIRM + TO_THE_MENU + KEYS_FILL_DOWN +
             TO_THE_EDIT_SCREEN + "type x\nwait 100ms\n" + CONFIRM + taps("Right", 2) + taps("Down", 2) + CONFIRM +
             CONFIRM + taps("Right", 6) + CONFIRM + TO_THE_MENU,
         with(2, FILL_DOWN, WIDTH_MEDIUM), {" Down  ", " Medium ", " BLK Xfer "}, xfer_picture},
        // The first point of a line is confirmed and the cursor moved on: the
        // point's marker and the cursor are on the picture when "+" is typed.
        {"MenuKeyWithTheCursorAndAMarkerShown",
         from_the_menu(KEYS_FILL_DOWN + KEYS_NEXT_WIDTH + KEYS_NEXT_WIDTH + colour_key("F3") + TO_THE_EDIT_SCREEN) + "type l\nwait 100ms\n" +
             taps("Right", 1) + CONFIRM + taps("Down", 2) + TO_THE_MENU,
         with(2, FILL_DOWN, WIDTH_LARGE), {" Down  ", " Large  ", " Line     "}, {}},
    };
}

void PrintTo(const JumpCase& c, std::ostream* out) { *out << c.name; }

class SettingsAfterAJump : public ::testing::TestWithParam<JumpCase> {
protected:
    SettingsAfterAJump() { fs::create_directories(folder); }

    testing_support::TestFolder scratch;
    fs::path folder = scratch.path() / "a";
};

TEST_P(SettingsAfterAJump, AreTheUsersAsTheMenuShowsThem) {
    const JumpCase& c = GetParam();
    machine::DiskFaults faults;
    if (c.block_file) {
        std::ofstream(folder / "PIC.BLK", std::ios::binary)
            .write(reinterpret_cast<const char*>(c.block_file->data()), static_cast<std::streamsize>(c.block_file->size()));
        faults.vanish_after_read = 1;  // the record the Blocks dialog's open reads
    }
    ScriptedProgram program(folder, c.script, faults);

    ASSERT_EQ(program.run().status(), 0);

    auto ctx = program.program();
    ASSERT_TRUE(ctx);
    const EditorState& s = ctx->state;
    EXPECT_EQ(s.edit_screen_active, FLAG_OFF) << "the menu is up";
    EXPECT_EQ(drawing_settings_of(s), c.settings);
    EXPECT_EQ(menu_fields(program), c.fields);
    EXPECT_EQ(program.row(18), c.prompt_row);
    const auto picture = ctx->pc.machine().memory().span(std::uint32_t{s.undo_copy_segment} << 4, 0x4000);
    EXPECT_EQ(points_of(picture), c.picture) << "the picture the menu keeps";
}

INSTANTIATE_TEST_SUITE_P(Operations, SettingsAfterAJump, ::testing::ValuesIn(jump_cases()),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
