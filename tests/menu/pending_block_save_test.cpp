// Block Save's file waits for its block across the menu: the menu's mode field
// shows the block mode, `+` takes the user back to the block's choice, and the
// block is then written whole. Another mode, or another file operation from
// the menu, gives the file up and makes the mode Dot.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "state/edit_modes.h"
#include "support/scripted_program.h"
#include "support/test_folder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::from_the_menu;
using testing_support::io_with_new_name;
using testing_support::ScriptedProgram;
using Bytes = std::vector<std::uint8_t>;

// From the menu to Block Save's selection on the edit screen, for PIC.BLK.
const std::string START_BLOCK_SAVE = from_the_menu(io_with_new_name("type b\ntype s", "pic"));
const std::string TO_THE_MENU = "type +\nwait 300ms\n";
const std::string BACK_TO_THE_EDIT_SCREEN = "type +\nwait 300ms\n";

// Two corners 40 points across and 20 down at five points a tap, then the
// place where the block stands: 41 x 21 codes.
std::string choose_a_block() {
    std::string keys = "wait 100ms\ndown Space\nwait 100ms\nup Space\nwait 100ms\n";
    for (int i = 0; i < 8; ++i) keys += "key Right\nwait 60ms\n";
    for (int i = 0; i < 4; ++i) keys += "key Down\nwait 60ms\n";
    return keys + "down Space\nwait 100ms\nup Space\nwait 100ms\ndown Space\nwait 100ms\nup Space\nwait 300ms\n";
}

// A dot on the picture first, so that the block holds more than colour 0.
const std::string A_DOT = "wait 4s\ntype +\nwait 100ms\ndown Space\nwait 100ms\nup Space\nwait 100ms\ntype +\nwait 300ms\n";

// The mode field: row 15 from column 59, a character and its attribute a cell.
constexpr int MODE_ROW = 15, MODE_COLUMN = 59, MODE_FIELD_CELLS = 19;
struct Cell {
    char character;
    std::uint8_t attribute;
    bool operator==(const Cell&) const = default;
};
std::vector<Cell> mode_field(ScriptedProgram& program) {
    const std::vector<std::uint8_t> page = program.frame_buffer();
    std::vector<Cell> cells;
    for (int column = MODE_COLUMN; column < MODE_COLUMN + MODE_FIELD_CELLS; ++column) {
        const std::size_t at = static_cast<std::size_t>(MODE_ROW * 80 + column) * 2;
        cells.push_back({static_cast<char>(page[at]), page[at + 1]});
    }
    return cells;
}
// What the field shows: `text` in `attribute`, the rest of its cells blank in 0x07.
std::vector<Cell> field_showing(const std::string& text, std::uint8_t attribute) {
    std::vector<Cell> cells(MODE_FIELD_CELLS, Cell{' ', 0x07});
    for (std::size_t i = 0; i < text.size(); ++i) cells[i] = {text[i], attribute};
    return cells;
}

class PendingBlockSave : public ::testing::Test {
protected:
    PendingBlockSave() { fs::create_directories(folder); }
    Bytes read(const std::string& name) {
        std::ifstream in(folder / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // The files of the drive's folder, the program's own hidden scratch files included.
    std::vector<std::string> names() {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder)) found.push_back(entry.path().filename().string());
        return found;
    }

    testing_support::TestFolder scratch;
    fs::path folder = scratch.path() / "a";
};

TEST_F(PendingBlockSave, TheMenuShowsTheBlockModeAloneAndItsPlusGoesBackToTheBlocksChoice) {
    ScriptedProgram program(folder, START_BLOCK_SAVE + TO_THE_MENU);
    ASSERT_EQ(program.run().status(), 0);
    EXPECT_EQ(mode_field(program), field_showing(" BLK", 0x4F));
    for (const std::string& name : names()) EXPECT_NE(name, "PIC.BLK") << "the file waits as the DOS's own, not under its name";

    ScriptedProgram back(folder, START_BLOCK_SAVE + TO_THE_MENU + BACK_TO_THE_EDIT_SCREEN);
    ASSERT_EQ(back.run().status(), 0);
    auto ctx = back.program();
    ASSERT_TRUE(ctx);
    EXPECT_EQ(ctx->state.selected_mode, chroma::MODE_BLOCK_SAVE);
    EXPECT_EQ(ctx->state.current_mode, chroma::MODE_SELECT);
}

TEST_F(PendingBlockSave, TheBlockChosenAfterTheMenuIsWrittenWholeAsWithoutIt) {
    ScriptedProgram straight(folder, A_DOT + io_with_new_name("type b\ntype s", "pic") + choose_a_block());
    ASSERT_EQ(straight.run().status(), 0);
    const Bytes written_straight = read("PIC.BLK");
    ASSERT_EQ(written_straight.size(), 4u * 128) << "the spans and 861 codes, two to a byte, in whole records";
    EXPECT_EQ(Bytes(written_straight.begin(), written_straight.begin() + 4), (Bytes{40, 0, 20, 0}));
    fs::remove(folder / "PIC.BLK");

    ScriptedProgram across(folder, A_DOT + io_with_new_name("type b\ntype s", "pic") + TO_THE_MENU +
                                       BACK_TO_THE_EDIT_SCREEN + choose_a_block());
    ASSERT_EQ(across.run().status(), 0);
    EXPECT_EQ(read("PIC.BLK"), written_straight);
    EXPECT_EQ(mode_field(across), field_showing(" Dot ", 0x1F)) << "written, the menu is in Dot";
    EXPECT_EQ(names(), std::vector<std::string>{"PIC.BLK"});
}

TEST_F(PendingBlockSave, AnotherModeOnTheEditScreenGivesTheFileUp) {
    ScriptedProgram program(folder, START_BLOCK_SAVE + "type l\nwait 100ms\n" + TO_THE_MENU);
    ASSERT_EQ(program.run().status(), 0);
    EXPECT_EQ(mode_field(program), field_showing(" Line ", 0x1F));
    EXPECT_TRUE(names().empty());
}

TEST_F(PendingBlockSave, AFileOperationFromTheMenuGivesItUpFirstAndTheModeIsDot) {
    // Save Picture while the block's file waits: the picture is saved, the block's file is not.
    ScriptedProgram save(folder, START_BLOCK_SAVE + TO_THE_MENU + io_with_new_name("type s", "pic"));
    ASSERT_EQ(save.run().status(), 0);
    EXPECT_EQ(mode_field(save), field_showing(" Dot ", 0x1F));
    EXPECT_EQ(names(), std::vector<std::string>{"PIC.BSV"});
    EXPECT_EQ(read("PIC.BSV").size(), 127u * 128);
    auto ctx = save.program();
    ASSERT_TRUE(ctx);
    EXPECT_EQ(ctx->state.selected_mode, chroma::MODE_DOT);
}

TEST_F(PendingBlockSave, PrintNewPictureAndAMenuModeGiveItUpToo) {
    struct Case {
        const char* what;
        std::string keys;
        std::string field;
    };
    const Case cases[] = {
        {"Print", "type ?\nwait 300ms\nkey Enter\nwait 300ms\n", " Dot "},
        {"New Picture", "type n\nwait 100ms\ntype y\nwait 300ms\n", " Dot "},
        {"a mode chosen in the menu", "type c\nwait 100ms\n", " Circle "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder);
        fs::create_directories(folder);
        ScriptedProgram program(folder, START_BLOCK_SAVE + TO_THE_MENU + c.keys + BACK_TO_THE_EDIT_SCREEN + TO_THE_MENU);
        ASSERT_EQ(program.run().status(), 0);
        EXPECT_EQ(mode_field(program), field_showing(c.field, 0x1F));
        for (const std::string& name : names()) EXPECT_EQ(name.find("PIC.BLK"), std::string::npos) << name;
    }
}

}  // namespace
