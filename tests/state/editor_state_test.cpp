#include "state/editor_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/memory.h"
#include "control/context.h"
#include "support/program_fixture.h"

namespace {

using namespace chroma;

template <std::size_t N>
std::string text_of(const std::array<char, N>& chars) {
    return {chars.begin(), chars.end()};
}

// The program's data area is 1,712 bytes and holds the record with the banners and work buffers.
TEST(EditorState, FitsInTheProgramsDataArea) { EXPECT_LE(sizeof(EditorState), 0x6B0u); }

TEST(EditorState, StartsWithTheValuesOfAFreshlyLoadedProgram) {
    const EditorState s{};
    EXPECT_EQ(s.precedence, (std::array<std::uint8_t, 8>{0, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(s.last_shift_scan, 0x80);
    EXPECT_EQ(s.repeat_flag, 0x80);
    EXPECT_EQ(s.fill_direction, 0);
    EXPECT_EQ(s.last_fill_direction, 1);
    EXPECT_EQ(s.joystick_direction, 0xFF);
    EXPECT_EQ(s.key_direction, 0xFF);
    EXPECT_EQ(s.held_key_index, 0xFFFF);
    EXPECT_EQ(s.pad_x, 0xFFFF);
    EXPECT_EQ(s.pad_y, 0xFF);
    EXPECT_EQ(s.edit_screen_active, 0);
    EXPECT_EQ(s.form_shown, 0);
    EXPECT_EQ(s.precedence_off | s.single_point | s.xor_plot, 0);
    EXPECT_EQ(s.nibble_phase, 0xFF);
    EXPECT_EQ(s.file_error_code, 0);
    EXPECT_EQ(text_of(s.number_buffer), "000000$");
}

TEST(EditorState, FileNamesStartAsDriveANoname) {
    const EditorState s{};
    EXPECT_EQ(text_of(s.current_file_name), "A:NONAME     ");
    EXPECT_EQ(text_of(s.directory_pattern), "A:*.BSV \r");
    EXPECT_EQ(text_of(s.shown_extension), "BSV");
    EXPECT_EQ(s.file_name_input[0], 11) << "ten characters and the carriage return";
    EXPECT_EQ(s.file_control_block[0], 1) << "drive A";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&s.file_control_block[1]), 11), "NONAME     ");
}

TEST(EditorState, PatternsAtLoad) {
    const EditorState s{};
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            SCOPED_TRACE(testing::Message() << "row " << r << ", column " << c);
            EXPECT_EQ(s.fill_patterns[0][r][c], (r + c) % 2 == 0 ? 3 : 0);
            EXPECT_EQ(s.fill_patterns[1][r][c], (r + c) % 2 == 0 ? 1 : 2);
            EXPECT_EQ(s.fill_patterns[3][r][c], (r + c) % 3 == 0 ? 3 : 1);
        }
    // Concentric rings, from the outside in: 1, 2, 1, 2.
    const char* rings[] = {"11111111", "12222221", "12111121", "12122121",
                           "12122121", "12111121", "12222221", "11111111"};
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) EXPECT_EQ(s.fill_patterns[2][r][c], rings[r][c] - '0') << r << ", " << c;
}

TEST(EditorState, TheNameInputHeaderLiesRightBeforeTheNameItFills) {
    const EditorState s{};
    EXPECT_EQ(reinterpret_cast<const char*>(&s.file_name_input) + 2, s.current_file_name.data());
}

TEST(EditorState, APlacedRecordGivesItsFieldsFarAddressesInThePcsMemory) {
    testing_support::ProgramFixture program;
    Context& ctx = program.context();
    ctx.state.record_buffer[5] = 0x5A;
    const platform::FarPtr buffer = platform::memory::address_of_field(ctx.state_address, ctx.state, ctx.state.record_buffer);
    EXPECT_EQ(buffer.segment, testing_support::ProgramFixture::STATE_SEGMENT);
    EXPECT_EQ(program.machine().memory().read8(machine::FarAddr{buffer.segment, static_cast<std::uint16_t>(buffer.offset + 5)}),
              0x5A);
    EXPECT_EQ(text_of(ctx.state.current_file_name), "A:NONAME     ") << "constructed with its values at load";
}

}  // namespace
