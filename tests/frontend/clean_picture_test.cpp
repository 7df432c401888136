// The edit screen's picture without its cursor and markers, as the host sees
// it: the same bytes the program itself keeps when it leaves for the menu,
// with every kind of shape on the screen, and the PC left as it was.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frontend/clean_picture.h"
#include "support/scripted_program.h"
#include "support/test_folder.h"

namespace {

constexpr std::uint8_t CROSS = chroma::MARKER_CROSS, BLOCK = chroma::MARKER_BLOCK, NONE = chroma::MARKER_NONE;

struct Case {
    const char* what;
    const char* script;  // from the edit screen on, the shapes it leaves on the picture
    // What the record says of them: the cursor's shape, the newest point's
    // marker, and whether the cursor's drawing is that marker's.
    std::uint8_t cursor, newest;
    std::int8_t keep_cursor_image;
};

// Each script stops with its shapes still drawn, since taking them off is what is tested. A change
// to the waits can move the cursor by another distance, so the three values after a script must
// still describe the state it ends in.
const Case CASES[] = {
    {"the cursor over a line", "type l\ndown Space\nwait 100ms\nup Space\ndown Right\nwait 300ms\nup Right\n"
                               "down Space\nwait 100ms\nup Space\nkey Left\nwait 100ms\n", CROSS, NONE, 0},
    {"a confirmed point's marker and the cursor apart", "type l\ndown Space\nwait 100ms\nup Space\ndown Down\nwait 300ms\nup Down\n", CROSS, CROSS, 0},
    {"a confirmed point whose marker is the cursor's drawing", "type b\ndown Space\nwait 100ms\nup Space\nwait 100ms\n", CROSS, CROSS, -1},
    {"circles about a kept centre", "down Shift\nwait 50ms\ntype c\nwait 50ms\nup Shift\ndown Space\nwait 100ms\nup Space\n"
                                    "down Right\nwait 300ms\nup Right\ndown Space\nwait 100ms\nup Space\ndown Down\nwait 300ms\nup Down\n", CROSS, CROSS, 0},
    {"a block's outline over a line", "key F3\ntype l\ndown Space\nwait 100ms\nup Space\ndown PgDn\nwait 400ms\nup PgDn\n"
                                      "down Space\nwait 100ms\nup Space\nwait 100ms\ntype y\nwait 100ms\ndown Space\nwait 100ms\nup Space\n"
                                      "down Home\nwait 300ms\nup Home\ndown Space\nwait 100ms\nup Space\nkey Right\nwait 100ms\n", BLOCK, NONE, 0},
    {"a centre's marker and the cursor folded at the picture's corner",
     "type c\ndown Space\nwait 100ms\nup Space\ndown PgUp\nwait 4s\nup PgUp\n", CROSS, CROSS, 0},
};

// Copies the bytes out, so that a picture taken before a call can be compared with the same memory
// after it.
std::vector<std::uint8_t> bytes_of(const machine::Memory& memory) {
    const auto frame_buffer = memory.frame_buffer();
    return {frame_buffer.begin(), frame_buffer.end()};
}

class CleanPictures : public testing::TestWithParam<Case> {
protected:
    testing_support::TestFolder folder;
    // The + typed after the start-up wait opens the edit screen, so a case's script begins there.
    // GetParam() can be used in this initializer because the parameter is set before the fixture
    // is built.
    const std::string on_the_edit_screen = std::string("wait 4s\ntype +\nwait 100ms\n") + GetParam().script;
};

// Runs the same script twice. The first run stops on the edit screen and has its picture cleaned
// from outside; the second types one more +, which leaves for the menu, and the copy the program
// then holds is the expected picture.
TEST_P(CleanPictures, AreThePictureTheProgramKeepsWhenItLeavesForTheMenu) {
    testing_support::ScriptedProgram drawing(folder.path(), on_the_edit_screen);
    drawing.run();
    std::optional<chroma::Context> program = drawing.program();
    ASSERT_TRUE(program);
    const machine::Memory& memory = program->pc.machine().memory();
    ASSERT_NE(program->state.edit_screen_active, chroma::FLAG_OFF);
    // These three checks show that the script reached the state its case is named for; without
    // them a script gone astray could still give two equal pictures.
    EXPECT_EQ(program->state.pens[chroma::PEN_LIVE].marker, GetParam().cursor);
    EXPECT_EQ(program->state.pens[chroma::PEN_NEWEST].marker, GetParam().newest);
    EXPECT_EQ(program->state.keep_cursor_image, GetParam().keep_cursor_image);
    const std::vector<std::uint8_t> shown = bytes_of(memory);
    // The record is kept as raw bytes, so the memcmp below notices a change in any field without
    // naming the fields.
    std::vector<std::uint8_t> record(sizeof(chroma::EditorState));
    std::memcpy(record.data(), &program->state, record.size());

    frontend::CleanPicture clean;
    const std::vector<std::uint8_t> picture = bytes_of(clean.of(memory, program->state));
    EXPECT_NE(picture, shown) << "there were shapes to take off";
    EXPECT_EQ(bytes_of(memory), shown) << "the PC's frame buffer is as it was";
    EXPECT_EQ(std::memcmp(record.data(), &program->state, record.size()), 0) << "the program's record is as it was";

    testing_support::ScriptedProgram leaving(folder.path(), on_the_edit_screen + "type +\nwait 100ms\n");
    leaving.run();
    std::optional<chroma::Context> menu = leaving.program();
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->state.edit_screen_active, chroma::FLAG_OFF);
    // The undo copy is found by its segment, a count of 16-byte paragraphs, which has to be turned
    // into a byte address before the span is taken.
    const auto kept = menu->pc.machine().memory().span(machine::paragraph_bytes(menu->state.undo_copy_segment), machine::FRAME_BUFFER_BYTES);
    EXPECT_EQ(picture, std::vector<std::uint8_t>(kept.begin(), kept.end()));
}

// Test names may hold only letters, digits and underscores, so spaces and apostrophes are dropped:
// "the cursor over a line" becomes "thecursoroveraline". Two cases whose texts differ only in
// dropped characters would clash.
INSTANTIATE_TEST_SUITE_P(Shapes, CleanPictures, testing::ValuesIn(CASES), [](const testing::TestParamInfo<Case>& shape) {
    std::string name;
    for (const char* c = shape.param.what; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    return name;
});

}  // namespace
