#include "files/file_name_entry.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <span>
#include <string_view>

#include "control/continuation.h"
#include "control/program_memory.h"
#include "files/file_formats.h"
#include "input/key_input.h"
#include "platform/cpu.h"
#include "platform/dos.h"
#include "platform/memory.h"
#include "textui/status_fields.h"
#include "textui/text_screen.h"

namespace chroma {

namespace {

constexpr std::uint8_t NAME_ATTRIBUTE = 0x0A;
constexpr std::uint8_t FIELD_ATTRIBUTE = 0x1F;
constexpr std::uint8_t ERROR_ATTRIBUTE = 0x4F;

constexpr ScreenText CURRENT_NAME_PROMPT = "Current File Name is : $";
constexpr TextPos CURRENT_NAME_AT{18, 28};
constexpr ScreenText USE_NAME_QUESTION = "     Use this Name (Y/N) ? $";
constexpr TextPos USE_NAME_AT{18, 41};
constexpr ScreenText NEW_NAME_PROMPT = "Enter New File Name : $";
constexpr ScreenText DIRECTORY_HINT = "-or- RETURN for Directory!$";
constexpr TextPos DIRECTORY_HINT_AT{19, 3};
constexpr TextPos NAME_FIELD_AT{18, 27};
constexpr ScreenText NAME_FIELD = "          $";
constexpr TextPos ERROR_AT{19, 5};
constexpr ScreenText ERROR_PROMPT = " Filename Entry Error - $";
constexpr ScreenText WILDCARD_ERROR = " Wildcards (*?) are NOT allowed!$";
constexpr ScreenText DRIVE_ERROR = " No such Disk drive!$";

constexpr ScreenText DRIVE_PROMPT = "Enter Drive Letter for Directory : $";
constexpr ScreenText NO_FILES = "No files of this TYPE on that Disk!$";
constexpr ScreenText LIST_TITLE = "List of Valid names on drive $";
constexpr ScreenText PRESS_A_KEY = "Press ANY key to Continue : $";
constexpr std::uint8_t LIST_TITLE_ROW = 18;
constexpr std::uint8_t FIRST_NAME_ROW = 19;
// The names keep off the last row, which the closing prompt may need.
constexpr std::uint8_t LAST_NAME_ROW = 23;
constexpr std::uint8_t LAST_ROW = 24;
constexpr std::uint8_t NAME_COLUMN_STEP = 10;
constexpr std::uint16_t LIST_AREA_CELLS = (LAST_ROW - LIST_TITLE_ROW + 1) * TEXT_COLUMNS;

constexpr auto ERROR_PAUSE = std::chrono::milliseconds(250);

constexpr std::array<std::uint8_t, 3> USE_NAME_KEYS{KEY_ESC, 'Y', 'N'};
constexpr std::uint8_t ESC_INDEX = 0;
constexpr std::uint8_t YES_INDEX = 1;

// The drive letter question: Esc, then A to Z.
constexpr std::array<std::uint8_t, 27> DRIVE_KEYS = [] {
    std::array<std::uint8_t, 27> keys{KEY_ESC};
    for (std::uint8_t i = 0; i < 26; ++i) keys[i + 1] = static_cast<std::uint8_t>('A' + i);
    return keys;
}();

// The line is read into the work buffer, not over current_file_name, so that
// an abandoned line (Esc, a mistyped name) leaves the name shown and the
// control block's name alike.
constexpr std::uint16_t LINE_BUFFER = 0;       // DOS's header: the most it takes, then the count typed
constexpr std::uint8_t LINE_MAXIMUM = 11;       // ten characters and the carriage return
constexpr std::uint16_t LINE_TEXT = LINE_BUFFER + 2;
constexpr std::uint16_t SCRATCH_BLOCK = 0x20;   // the control block a name is parsed into
constexpr std::uint8_t CARRIAGE_RETURN = 0x0D;
constexpr std::uint16_t BLOCK_DRIVE_AND_NAME = 9;  // drive byte and eight name characters
constexpr std::uint16_t FOUND_NAME = 1;            // where a found entry's name starts in the transfer area
constexpr std::size_t NAME_CHARACTERS = 8;

// directory_pattern: "A:*.BSV \r", the drive letter first, the extension from 4.
constexpr std::size_t PATTERN_DRIVE = 0;
constexpr std::size_t PATTERN_EXTENSION = 4;

platform::FarPtr work_at(const Context& ctx, std::uint16_t offset) {
    const platform::FarPtr buffer = work_buffer_address(ctx);
    return {buffer.segment, static_cast<std::uint16_t>(buffer.offset + offset)};
}

template <typename Field>
platform::FarPtr field_address(Context& ctx, const Field& field) {
    return platform::memory::address_of_field(ctx.state_address, ctx.state, field);
}

enum class NameTyped { accepted, empty_line };

bool use_current_name(Context& ctx);
NameTyped type_new_name(Context& ctx);
void list_directory(Context& ctx);

}  // namespace

void enter_file_name(Context& ctx) {
    give_up_block_save(ctx);
    for (;;) {
        if (use_current_name(ctx)) return;
        if (type_new_name(ctx) == NameTyped::accepted) return;
        list_directory(ctx);
    }
}

namespace {

bool use_current_name(Context& ctx) {
    const EditorState& s = ctx.state;
    clear_prompt_area(ctx);
    print_at(ctx, PROMPT_POSITION, PLAIN_ATTRIBUTE, CURRENT_NAME_PROMPT);
    // The name as typed, a '$' in it too: DOS names may hold one.
    print_characters(ctx, CURRENT_NAME_AT, NAME_ATTRIBUTE,
                     std::string_view(s.current_file_name.data(), s.current_file_name.size()));
    print_at(ctx, USE_NAME_AT, PLAIN_ATTRIBUTE, USE_NAME_QUESTION);
    const KeyChoice key = choose_key(ctx, USE_NAME_KEYS);
    if (key.index == ESC_INDEX) redraw_menu(ctx);
    return key.index == YES_INDEX;
}

// Esc while the line is read leaves through the keyboard interrupt, which
// redraws the menu; the flag is down again as soon as the line is in.
std::string_view read_name_line(Context& ctx) {
    EditorState& s = ctx.state;
    platform::memory::write8(ctx.pc, work_at(ctx, LINE_BUFFER), LINE_MAXIMUM);
    platform::memory::write8(ctx.pc, work_at(ctx, LINE_BUFFER + 1), 0);
    set_text_cursor(ctx, NAME_FIELD_AT);
    s.esc_abort_armed = FLAG_ON;
    platform::dos::buffered_input(ctx.pc, work_at(ctx, LINE_BUFFER));
    s.esc_abort_armed = FLAG_OFF;
    const std::uint8_t count = std::min<std::uint8_t>(platform::memory::read8(ctx.pc, work_at(ctx, LINE_BUFFER + 1)),
                                                      LINE_MAXIMUM - 1);
    const auto line = platform::memory::bytes(ctx.pc, work_at(ctx, LINE_TEXT), count);
    return {reinterpret_cast<const char*>(line.data()), line.size()};
}

void show_entry_error(Context& ctx, ScreenText error) {
    beep(ctx);
    const TextPos after = print_at(ctx, ERROR_AT, ERROR_ATTRIBUTE, ERROR_PROMPT);
    print_at(ctx, after, ERROR_ATTRIBUTE, error);
    platform::cpu::pause(ctx.pc, ERROR_PAUSE);
}

bool names_no_file(std::span<const std::uint8_t> drive_and_name) {
    return std::all_of(drive_and_name.begin() + 1, drive_and_name.end(), [](std::uint8_t c) { return c == ' '; });
}

// The typed text, cut at its first ".", is parsed into a scratch block that
// starts with the current drive, so that a name without a drive letter keeps
// it; only a valid name reaches the file control block. The name shown is
// what DOS took for the name, without the blanks before it or what follows a
// character that ends it, so that it always names the file the block names;
// a line that names no file at all (".", a drive alone, blanks) is taken as
// Enter alone.
NameTyped type_new_name(Context& ctx) {
    EditorState& s = ctx.state;
    for (;;) {
        clear_prompt_area(ctx);
        print_at(ctx, PROMPT_POSITION, PLAIN_ATTRIBUTE, NEW_NAME_PROMPT);
        print_at(ctx, DIRECTORY_HINT_AT, PLAIN_ATTRIBUTE, DIRECTORY_HINT);
        print_at(ctx, NAME_FIELD_AT, FIELD_ATTRIBUTE, NAME_FIELD);
        std::string_view typed = read_name_line(ctx);
        if (typed.empty()) return NameTyped::empty_line;
        typed = typed.substr(0, typed.find('.'));
        platform::memory::write8(ctx.pc, work_at(ctx, static_cast<std::uint16_t>(LINE_TEXT + typed.size())),
                                 CARRIAGE_RETURN);
        const platform::FarPtr scratch = work_at(ctx, SCRATCH_BLOCK);
        platform::memory::move(ctx.pc, scratch, field_address(ctx, s.file_control_block),
                               s.file_control_block.size());
        const platform::FarPtr text = work_at(ctx, LINE_TEXT);
        const platform::dos::ParsedName parse =
            platform::dos::parse_file_name(ctx.pc, text, scratch, platform::dos::PARSE_KEEP_DRIVE);
        if (parse.result == platform::dos::PARSE_VALID) {
            const auto parsed = platform::memory::bytes(ctx.pc, scratch, BLOCK_DRIVE_AND_NAME);
            if (names_no_file(parsed)) return NameTyped::empty_line;
            std::copy(parsed.begin(), parsed.end(), s.file_control_block.begin());
            const std::size_t end = std::min<std::size_t>(parse.end.offset - text.offset, typed.size());
            const std::size_t first = std::min(typed.find_first_not_of(" \t"), end);
            s.current_file_name.fill(' ');
            std::copy(typed.begin() + first, typed.begin() + end, s.current_file_name.begin());
            return NameTyped::accepted;
        }
        show_entry_error(ctx, parse.result == platform::dos::PARSE_WILDCARDS ? WILDCARD_ERROR : DRIVE_ERROR);
    }
}

// A found name: its eight characters up to the first blank, padded to eight.
void show_found_name(Context& ctx, TextPos at) {
    EditorState& s = ctx.state;
    s.listed_name.fill(' ');
    for (std::size_t i = 0; i < NAME_CHARACTERS; ++i) {
        const auto c = static_cast<char>(s.record_buffer[FOUND_NAME + i]);
        if (c == ' ') break;
        s.listed_name[i] = c;
    }
    set_text_cursor(ctx, at);
    for (char c : s.listed_name) platform::dos::display_character(ctx.pc, static_cast<std::uint8_t>(c));
}

// True when the drive holds a file of the operation's type; the first one
// found is then in the transfer area.
bool search_first_file(Context& ctx, std::uint8_t drive_letter) {
    EditorState& s = ctx.state;
    s.directory_pattern[PATTERN_DRIVE] = static_cast<char>(drive_letter);
    std::copy(s.shown_extension.begin(), s.shown_extension.end(), s.directory_pattern.begin() + PATTERN_EXTENSION);
    const platform::FarPtr scratch = work_at(ctx, SCRATCH_BLOCK);
    platform::memory::fill(ctx.pc, scratch, s.file_control_block.size(), 0);
    if (platform::dos::parse_file_name(ctx.pc, field_address(ctx, s.directory_pattern), scratch, 0).result ==
        platform::dos::PARSE_NO_SUCH_DRIVE)
        return false;
    return platform::dos::search_first(ctx.pc, scratch) == 0;
}

void clear_list_area(Context& ctx) { clear_field(ctx, {LIST_TITLE_ROW, 0}, LIST_AREA_CELLS); }

// Eight names a row from row 19; names that would reach the last row are
// left out, so that nothing is written below the screen.
void list_directory(Context& ctx) {
    clear_prompt_area(ctx);
    print_at(ctx, PROMPT_POSITION, PLAIN_ATTRIBUTE, DRIVE_PROMPT);
    const KeyChoice key = choose_key(ctx, DRIVE_KEYS);
    if (key.index == ESC_INDEX) return;
    if (!search_first_file(ctx, key.key)) {
        clear_prompt_area(ctx);
        print_at(ctx, PROMPT_POSITION, PLAIN_ATTRIBUTE, NO_FILES);
        beep(ctx);
        platform::cpu::pause(ctx.pc, ERROR_PAUSE);
        return;
    }
    clear_list_area(ctx);
    const TextPos after_title = print_at(ctx, {LIST_TITLE_ROW, 0}, PLAIN_ATTRIBUTE, LIST_TITLE);
    const char letter[] = {static_cast<char>(key.key), TEXT_END};
    print_at(ctx, after_title, PLAIN_ATTRIBUTE, ScreenText(letter, sizeof letter));
    TextPos at{FIRST_NAME_ROW, 0};
    const platform::FarPtr scratch = work_at(ctx, SCRATCH_BLOCK);
    do {
        show_found_name(ctx, at);
        at.column = static_cast<std::uint8_t>(at.column + NAME_COLUMN_STEP);
        if (at.column >= TEXT_COLUMNS) at = {static_cast<std::uint8_t>(at.row + 1), 0};
    } while (at.row <= LAST_NAME_ROW && platform::dos::search_next(ctx.pc, scratch) == 0);
    print_at(ctx, {std::min<std::uint8_t>(static_cast<std::uint8_t>(at.row + 1), LAST_ROW), 0}, PLAIN_ATTRIBUTE,
             PRESS_A_KEY);
    read_key(ctx);
    clear_list_area(ctx);
    draw_colour_bar(ctx);
    show_colour_arrow(ctx);
}

}  // namespace

}  // namespace chroma
