#pragma once
// All mutable state of the editor in one plain record. It lives in the
// program's data area inside the PC's memory, so the buffers DOS reads and
// writes (the file control block, the record buffer, the name input) have
// real far addresses. Default values are those of the program as loaded from
// disk; start-up sets the rest.
//
// Fields are grouped by subsystem, in the order of the record's index; every
// field has a fixed width. A flag is a byte holding FLAG_OFF or FLAG_ON.

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "state/direction_code.h"
#include "state/edit_modes.h"
#include "state/fill_pattern.h"
#include "state/pens.h"
#include "state/shared_types.h"

namespace chroma {

// A text of exactly N characters, with no terminating zero kept.
template <std::size_t N>
constexpr std::array<char, N> fixed_text(const char (&text)[N + 1]) {
    std::array<char, N> out{};
    for (std::size_t i = 0; i < N; ++i) out[i] = text[i];
    return out;
}

inline constexpr std::size_t HELD_KEY_COUNT = 9;        // eight direction keys and Space
inline constexpr std::size_t ZOOM_CELL_COUNT = 26 * 20;
inline constexpr std::size_t FILE_CONTROL_BLOCK_BYTES = 37;
inline constexpr std::size_t RECORD_SIZE = 128;
inline constexpr std::size_t FILE_NAME_CHARACTERS = 13;
// The DOS line input may take 10 characters and the carriage return.
inline constexpr std::uint8_t FILE_NAME_INPUT_MAXIMUM = 11;

// The registers of the program the hot key interrupted, in the order the
// activation saves them; the return to that program loads them by name.
struct HostRegisters {
    std::uint16_t ds = 0, es = 0, ss = 0, sp = 0, bp = 0, di = 0, si = 0, dx = 0, cx = 0, bx = 0, ax = 0;

    constexpr bool operator==(const HostRegisters&) const = default;
};

// --- the values of the settings ---

// fill_direction, last_fill_direction: where a plotted point's colour runs on.
inline constexpr std::uint8_t FILL_OFF = 0;
inline constexpr std::uint8_t FILL_UP = 1;
inline constexpr std::uint8_t FILL_DOWN = 2;
inline constexpr std::uint8_t FILL_RIGHT = 3;
inline constexpr std::uint8_t FILL_LEFT = 4;
inline constexpr std::uint8_t FILL_DIRECTION_COUNT = 5;

// width: the brush's square of 1, 3 or 5 points a side.
inline constexpr std::uint8_t WIDTH_SMALL = 0;
inline constexpr std::uint8_t WIDTH_MEDIUM = 1;
inline constexpr std::uint8_t WIDTH_LARGE = 2;
inline constexpr std::uint8_t WIDTH_COUNT = 3;

// speed: a moving pass of the edit loop makes speed + 1 cursor steps; keys "1".."9" give 0..8.
inline constexpr std::uint8_t SPEED_SLOWEST = 0;
inline constexpr std::uint8_t SPEED_OF_KEY_5 = 4;
inline constexpr std::uint8_t SPEED_FASTEST = 8;

// palette: the CGA's two four-colour palettes of its 320 x 200 mode, and its
// 640 x 200 two-colour mode.
inline constexpr std::uint8_t PALETTE_0 = 0;
inline constexpr std::uint8_t PALETTE_1 = 1;
inline constexpr std::uint8_t PALETTE_TWO_COLOUR = 2;
inline constexpr std::uint8_t PALETTE_COUNT = 3;

// background: one of the CGA's sixteen colours.
inline constexpr std::uint8_t BACKGROUND_COUNT = 16;

struct EditorState {
    // --- start-up and residency ---
    std::uint16_t stack_segment = 0;
    std::uint16_t undo_copy_segment = 0;
    std::uint16_t form_buffer_segment = 0;  // 0: no form buffer
    std::uint16_t saved_equipment_word = 0;
    std::uint32_t saved_keyboard_vector = 0;  // as in the vector table: segment in the high word
    std::uint32_t saved_timer_vector = 0;
    std::uint8_t edit_screen_active = FLAG_OFF;
    std::uint8_t hot_key_countdown = 0;  // armed (3) when the program goes resident
    HostRegisters host_registers{};
    std::uint8_t esc_abort_armed = FLAG_OFF;
    std::array<std::uint8_t, HELD_KEY_COUNT> key_held{};
    std::uint8_t last_shift_scan = 0x80;  // a release: no Shift held
    std::uint8_t repeat_flag = 0x80;      // bit 7 set: Repeat off
    std::uint16_t clock_date = 0;         // month in the high byte, day in the low byte
    std::uint8_t clock_second = 0;
    std::uint8_t key_wait_depth = 0;

    // --- input ---
    std::uint8_t device_active = FLAG_OFF;
    std::uint8_t point_confirmed = FLAG_OFF;
    std::uint16_t joystick_x_count = 0;
    std::uint16_t joystick_y_count = 0;
    std::uint8_t joystick_direction = DIRECTION_NONE;
    std::uint8_t key_direction = DIRECTION_NONE;
    std::uint16_t pad_x = NONE_WORD;
    std::uint8_t pad_y = NONE_BYTE;
    std::uint16_t held_key_index = NONE_WORD;
    std::uint8_t typed_char = 0;
    std::uint8_t reject_unlisted_keys = FLAG_OFF;

    // --- the edit loop ---
    std::uint8_t current_mode = MODE_DOT;
    std::uint8_t selected_mode = MODE_DOT;
    std::uint8_t points_needed = 0;
    std::int8_t keep_cursor_image = 0;
    std::uint8_t stroke_open = FLAG_OFF;

    // --- colours and settings ---
    std::uint8_t current_colour = 0;  // colour index 0..7
    std::uint8_t swap_to_colour = 0;
    std::array<std::uint8_t, COLOUR_INDEX_COUNT> precedence{0, 1, 1, 1, 1, 1, 1, 1};
    std::uint8_t palette = PALETTE_0;
    std::uint8_t background = 0;
    std::uint8_t form_shown = FLAG_OFF;
    std::uint8_t fill_direction = FILL_OFF;
    std::uint8_t last_fill_direction = FILL_UP;
    std::uint8_t width = WIDTH_SMALL;
    std::uint8_t speed = SPEED_SLOWEST;

    // --- the raster engine ---
    // The bounds of width Small: the whole picture.
    std::uint16_t x_min = 0;
    std::uint16_t x_max = PICTURE_WIDTH - 1;
    std::uint8_t y_min = 0;
    std::uint8_t y_max = PICTURE_HEIGHT - 1;
    std::uint8_t precedence_off = FLAG_OFF;
    std::uint8_t single_point = FLAG_OFF;
    std::uint8_t xor_plot = FLAG_OFF;
    std::array<PenRecord, PEN_COUNT> pens{};
    std::array<FillPattern, FILL_PATTERN_COUNT> fill_patterns = FILL_PATTERNS_AT_LOAD;
    std::uint16_t span_x = 0;
    std::uint16_t span_y = 0;
    std::int16_t dir_x = 0;  // +1 or -1 once a span is measured
    std::int8_t dir_y = 0;

    // --- the modes ---
    std::uint16_t text_cell_width = 0;
    std::uint8_t text_cell_height = 0;
    std::uint16_t text_x_limit = 0;
    std::uint8_t text_y_limit = 0;
    std::uint8_t repaint_seed_colour = 0;
    std::array<std::uint8_t, ZOOM_CELL_COUNT> zoom_cells{};

    // --- the cell grid editor ---
    std::uint8_t grid_first_row = 0;
    std::uint8_t grid_last_row = 0;
    std::uint8_t grid_first_col = 0;
    std::uint8_t grid_last_col = 0;
    std::uint8_t grid_cursor_row = 0;
    std::uint8_t grid_cursor_col = 0;
    std::uint16_t grid_cells = 0;  // offset in the data area of the first cell
    std::uint8_t grid_edit_active = FLAG_OFF;

    // --- files ---
    // Drive A (1), name NONAME, blank extension; the rest is DOS's.
    std::array<std::uint8_t, FILE_CONTROL_BLOCK_BYTES> file_control_block{
        1, 'N', 'O', 'N', 'A', 'M', 'E', ' ', ' ', ' ', ' ', ' '};
    std::array<std::uint8_t, RECORD_SIZE> record_buffer{};
    std::uint16_t record_index = 0;
    std::uint8_t nibble_byte = 0;
    std::uint8_t nibble_phase = 0xFF;  // the next nibble is a high half
    std::uint8_t file_error_code = 0;
    // A save over an existing file writes the new one beside it under a
    // temporary name; this is DOS's rename block that puts it in place once it
    // is whole (drive, the temporary name, the name it takes over at 0x11).
    // It means something only while replacing_file is set.
    std::uint8_t replacing_file = FLAG_OFF;
    std::array<std::uint8_t, FILE_CONTROL_BLOCK_BYTES> rename_block{};
    // The DOS line input header (maximum, count) right in front of the text it fills.
    std::array<std::uint8_t, 2> file_name_input{FILE_NAME_INPUT_MAXIMUM, 0};
    std::array<char, FILE_NAME_CHARACTERS> current_file_name = fixed_text<FILE_NAME_CHARACTERS>("A:NONAME     ");
    std::array<char, 3> shown_extension = fixed_text<3>("BSV");
    std::array<char, 9> directory_pattern = fixed_text<9>("A:*.BSV \r");
    std::array<char, 8> listed_name = fixed_text<8>("        ");

    // --- the decimal printer ---
    std::array<char, 7> number_buffer = fixed_text<7>("000000$");
};

static_assert(std::is_trivially_copyable_v<EditorState>);
static_assert(std::is_standard_layout_v<EditorState>);
static_assert(offsetof(EditorState, current_file_name) ==
                  offsetof(EditorState, file_name_input) + sizeof(EditorState::file_name_input),
              "DOS's line input writes the text right after its two-byte header");

}  // namespace chroma
