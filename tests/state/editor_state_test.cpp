#include "state/editor_state.h"

#include <gtest/gtest.h>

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

// The values the fields hold when the program is loaded, where the program's
// description gives them; start-up and the screens set the others.
TEST(EditorState, StartsWithTheValuesOfAFreshlyLoadedProgram) {
    const EditorState s{};
    const struct {
        const char* field;
        unsigned value, at_load;
    } values[] = {
        {"edit_screen_active", s.edit_screen_active, 0},  // the text screen is up
        {"last_shift_scan", s.last_shift_scan, 0x80},     // a release: no Shift held
        {"repeat_flag", s.repeat_flag, 0x80},             // Repeat off
        {"joystick_direction", s.joystick_direction, 0xFF},
        {"key_direction", s.key_direction, 0xFF},
        {"held_key_index", s.held_key_index, 0xFFFF},
        {"pad_x", s.pad_x, 0xFFFF},  // the pad has no position
        {"pad_y", s.pad_y, 0xFF},
        {"fill_direction", s.fill_direction, 0},            // Off
        {"last_fill_direction", s.last_fill_direction, 1},  // Up, for the F key
        {"form_shown", s.form_shown, 0},
        {"precedence_off", s.precedence_off, 0},  // no shape or character is being drawn
        {"single_point", s.single_point, 0},
        {"xor_plot", s.xor_plot, 0},
        {"nibble_phase", s.nibble_phase, 0xFF},  // a high half comes next
    };
    for (const auto& v : values) EXPECT_EQ(v.value, v.at_load) << v.field;
    // Colour 0 below everything else, so that it draws over colour 0 only.
    EXPECT_EQ(s.precedence, (std::array<std::uint8_t, 8>{0, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(text_of(s.number_buffer), "000000$");
}

TEST(EditorState, FileNamesStartAsDriveANoname) {
    const EditorState s{};
    EXPECT_EQ(text_of(s.current_file_name), "A:NONAME     ");
    EXPECT_EQ(text_of(s.directory_pattern), "A:*.BSV \r");
    EXPECT_EQ(s.file_name_input[0], 11) << "ten characters and the carriage return";
    EXPECT_EQ(s.file_control_block[0], 1) << "drive A";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&s.file_control_block[1]), 11), "NONAME     ");
}

// The four patterns of keys F7 to F10 as they are loaded, row by row, a digit a colour code.
const char* const PATTERNS_AT_LOAD[4][8] = {
    {"30303030", "03030303", "30303030", "03030303", "30303030", "03030303", "30303030", "03030303"},
    {"12121212", "21212121", "12121212", "21212121", "12121212", "21212121", "12121212", "21212121"},
    {"11111111", "12222221", "12111121", "12122121", "12122121", "12111121", "12222221", "11111111"},
    {"31131131", "11311311", "13113113", "31131131", "11311311", "13113113", "31131131", "11311311"},
};

TEST(EditorState, PatternsAtLoad) {
    const EditorState s{};
    for (int p = 0; p < 4; ++p)
        for (int r = 0; r < 8; ++r) {
            std::string row;
            for (int c = 0; c < 8; ++c) row += static_cast<char>('0' + s.fill_patterns[p][r][c]);
            EXPECT_EQ(row, PATTERNS_AT_LOAD[p][r]) << "pattern " << p + 1 << ", row " << r;
        }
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
