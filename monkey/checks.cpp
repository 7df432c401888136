/*
 * Tests a virtual PC after an event: finds the program's copies in DOS's arena, reads each one's
 * record where it lies in memory, and looks for values and bytes that should not be there. The
 * list from chroma_copies comes first, as state_of needs an entry of it and changeable_areas turns
 * the list into address ranges. The tests return nothing when all is well, and otherwise a text
 * that names the first bad value met. Only MemoryWatch keeps anything between calls: the whole
 * memory and the areas that could change at that time.
 */
#include "monkey/checks.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "control/memory_layout.h"
#include "frontend/session.h"
#include "machine/bios/bios_data.h"
#include "raster/picture_layout.h"
#include "textui/cell_grid.h"
#include "state/direction_code.h"

namespace monkey {

namespace {

using chroma::EditorState;

// Gives the value in decimal and hexadecimal: x at 640 reads "x = 640 (0x280)". The longest text,
// for 4294967295, takes 26 characters and its terminator, so 32 bytes hold it.
std::string named(const std::string& field, unsigned value) {
    char text[32];
    std::snprintf(text, sizeof text, " = %u (0x%X)", value, value);
    return field + text;
}

bool is_flag(std::uint8_t v) { return v == chroma::FLAG_OFF || v == chroma::FLAG_ON; }
// A direction at rest has to be stored as DIRECTION_NONE; DIRECTION_STILL is refused even though
// the other codes pass.
bool is_stored_direction(std::uint8_t v) {
    return v == chroma::DIRECTION_NONE || (chroma::is_direction_code(v) && v != chroma::DIRECTION_STILL);
}

// The order matters: x and y are tested first because the derived fields are recomputed from them,
// and the mask is recomputed from a pixel_index already shown to match x. A bad x is thus reported
// as itself and not as a wrong byte_offset.
std::optional<std::string> pen_out_of_range(const chroma::PenRecord& p, const std::string& name) {
    if (p.x >= chroma::PICTURE_WIDTH) return named(name + ".x", p.x);
    if (p.y >= chroma::PICTURE_HEIGHT) return named(name + ".y", p.y);
    if (p.pixel_index != chroma::pixel_index_of(p.x)) return named(name + ".pixel_index", p.pixel_index);
    if (p.pixel_mask != chroma::pixel_mask_of(p.pixel_index)) return named(name + ".pixel_mask", p.pixel_mask);
    if (p.byte_offset != chroma::picture_byte_offset(p.x, p.y)) return named(name + ".byte_offset", p.byte_offset);
    if (p.draw_precedence > 3) return named(name + ".draw_precedence", p.draw_precedence);
    if (p.under_precedence > 3) return named(name + ".under_precedence", p.under_precedence);
    if (p.marker != chroma::MARKER_NONE && p.marker != chroma::MARKER_CROSS && p.marker != chroma::MARKER_BLOCK)
        return named(name + ".marker", p.marker);
    return std::nullopt;
}

// The file control block names the file current_file_name shows: the same
// drive when the name has a drive letter, and the same name, which is never
// blank (of a longer name DOS keeps the first eight characters).
std::optional<std::string> name_mismatch(const EditorState& s) {
    // The name is a field of fixed length padded with blanks, so its length comes from the array
    // and the blanks are cut off. For a field of blanks alone the search gives npos, which plus 1
    // wraps to 0 and leaves an empty name.
    std::string_view shown(s.current_file_name.data(), s.current_file_name.size());
    shown = shown.substr(0, shown.find_last_not_of(' ') + 1);
    if (shown.size() >= 2 && shown[1] == ':') {
        // The control block counts drives from 1: "B:PIC1" needs a 2 in its first byte. A name
        // with no letter leaves the drive untested. The cast to unsigned char is needed because
        // toupper is undefined for negative values.
        const auto drive = static_cast<unsigned>(std::toupper(static_cast<unsigned char>(shown[0])) - 'A' + 1);
        if (s.file_control_block[0] != drive) return named("file_control_block drive for " + std::string(shown), s.file_control_block[0]);
        shown.remove_prefix(2);
    }
    // Builds the name as the control block holds it, in capitals and filled to eight with blanks:
    // "a:pic2" gives "PIC2" and four blanks, "LONGNAME123456" gives "LONGNAME".
    std::string expected(8, ' ');
    for (std::size_t i = 0; i < shown.size() && i < 8; ++i)
        expected[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(shown[i])));
    const std::string held(reinterpret_cast<const char*>(&s.file_control_block[1]), 8);
    // Agreement is not enough: a blank name is a mismatch even when both sides are blank, and so
    // is a blank inside the shown name.
    if (held != expected || expected == std::string(8, ' ') || shown.find(' ') != std::string_view::npos)
        return "file_control_block name \"" + held + "\" for current_file_name \"" +
               std::string(s.current_file_name.data(), s.current_file_name.size()) + "\"";
    return std::nullopt;
}

}  // namespace

std::vector<ChromaCopy> chroma_copies(machine::VirtualPc& pc) {
    std::vector<ChromaCopy> out;
    // Read once for the whole list, so that each copy is judged by the same keyboard vector.
    const machine::FarAddr keyboard = pc.machine().vector(9);
    for (const machine::ArenaBlock& block : pc.dos().arena()) {
        if (block.program != frontend::PROGRAM_NAME) continue;
        ChromaCopy copy;
        copy.psp = block.segment;
        copy.resident = block.resident;
        // Each copy's handler lies at the same offset from its own PSP, so the segment tells which
        // copy the vector belongs to. A resident copy whose editor is not running has a different
        // address in the vector and counts as inactive.
        const machine::FarAddr editor{static_cast<std::uint16_t>(block.segment + chroma::layout::CODE_PARAGRAPH),
                                      chroma::layout::EDITOR_KEYBOARD_ISR_ENTRY};
        copy.editor_active = keyboard == editor;
        // Until start-up has laid out its memory the copy uses its whole block.
        const EditorState& s = state_of(pc, copy);
        std::uint16_t used = block.paragraphs;
        if (s.undo_copy_segment != 0)
            used = s.form_buffer_segment != 0 ? chroma::layout::END_WITH_FORM : chroma::layout::END_WITHOUT_FORM;
        // Never more than the DOS block, so that a copy cannot claim its neighbour's bytes as
        // changeable. A larger block keeps its unused tail outside the copy, where MemoryWatch
        // still compares it.
        copy.paragraphs = std::min(used, block.paragraphs);
        out.push_back(copy);
    }
    return out;
}

// The result refers to the record inside the PC's memory, not to a snapshot: it follows the
// program as it runs, and writing through it changes the PC.
EditorState& state_of(machine::VirtualPc& pc, const ChromaCopy& copy) {
    const std::uint32_t at = machine::paragraph_bytes(static_cast<std::uint16_t>(copy.psp + chroma::layout::DATA_PARAGRAPH)) +
                             chroma::layout::STATE_OFFSET;
    return *pc.machine().memory().object_at<EditorState>(at);
}

// Stops at the first field out of range, so one message can hide others further down. Fields that
// may hold "none" are tested for that value before their upper limit.
std::optional<std::string> state_out_of_range(const EditorState& s) {
    using namespace chroma;
    const std::pair<const char*, std::uint8_t> flags[] = {
        {"edit_screen_active", s.edit_screen_active}, {"esc_abort_armed", s.esc_abort_armed},
        {"device_active", s.device_active},           {"point_confirmed", s.point_confirmed},
        {"reject_unlisted_keys", s.reject_unlisted_keys}, {"stroke_open", s.stroke_open},
        {"form_shown", s.form_shown},                 {"precedence_off", s.precedence_off},
        {"single_point", s.single_point},             {"xor_plot", s.xor_plot},
        {"grid_edit_active", s.grid_edit_active},     {"replacing_file", s.replacing_file},
    };
    for (const auto& [name, value] : flags)
        if (!is_flag(value)) return named(name, value);
    for (std::size_t i = 0; i < s.key_held.size(); ++i)
        if (!is_flag(s.key_held[i])) return named("key_held[" + std::to_string(i) + "]", s.key_held[i]);
    if (s.hot_key_countdown > 3) return named("hot_key_countdown", s.hot_key_countdown);
    if (s.clock_second > 59) return named("clock_second", s.clock_second);
    if (!is_stored_direction(s.joystick_direction)) return named("joystick_direction", s.joystick_direction);
    if (!is_stored_direction(s.key_direction)) return named("key_direction", s.key_direction);
    if (s.pad_x != NONE_WORD && s.pad_x >= PICTURE_WIDTH) return named("pad_x", s.pad_x);
    if (s.pad_y != NONE_BYTE && s.pad_y >= PICTURE_HEIGHT) return named("pad_y", s.pad_y);
    // Both coordinates are present or both are absent. A pad_x of 100 with pad_y at NONE_BYTE
    // passes the two range tests above and is caught here.
    if ((s.pad_x == NONE_WORD) != (s.pad_y == NONE_BYTE)) return named("pad_y with pad_x", s.pad_y);
    if (s.held_key_index != NONE_WORD && s.held_key_index >= HELD_KEY_COUNT)
        return named("held_key_index", s.held_key_index);
    if (s.current_mode >= EDIT_MODE_COUNT) return named("current_mode", s.current_mode);
    if (s.selected_mode >= EDIT_MODE_COUNT) return named("selected_mode", s.selected_mode);
    if (s.points_needed > 2) return named("points_needed", s.points_needed);
    if (s.keep_cursor_image > 0) return named("keep_cursor_image", static_cast<unsigned>(s.keep_cursor_image));
    if (s.current_colour >= COLOUR_INDEX_COUNT) return named("current_colour", s.current_colour);
    if (s.swap_to_colour >= COLOUR_INDEX_COUNT) return named("swap_to_colour", s.swap_to_colour);
    for (std::size_t i = 0; i < s.precedence.size(); ++i)
        if (s.precedence[i] > 3) return named("precedence[" + std::to_string(i) + "]", s.precedence[i]);
    if (s.palette >= PALETTE_COUNT) return named("palette", s.palette);
    if (s.background >= BACKGROUND_COUNT) return named("background", s.background);
    if (s.fill_direction >= FILL_DIRECTION_COUNT) return named("fill_direction", s.fill_direction);
    if (s.last_fill_direction >= FILL_DIRECTION_COUNT) return named("last_fill_direction", s.last_fill_direction);
    if (s.width >= WIDTH_COUNT) return named("width", s.width);
    if (s.speed > SPEED_FASTEST) return named("speed", s.speed);
    // The limits are inclusive, so x_min equal to x_max is a valid area one pixel wide. The
    // message gives x_max even when x_min is the larger one; the same goes for y.
    if (s.x_min > s.x_max || s.x_max >= PICTURE_WIDTH) return named("x_max", s.x_max);
    if (s.y_min > s.y_max || s.y_max >= PICTURE_HEIGHT) return named("y_max", s.y_max);
    for (std::size_t i = 0; i < s.pens.size(); ++i)
        if (auto bad = pen_out_of_range(s.pens[i], "pens[" + std::to_string(i) + "]")) return bad;
    // The cast shows a negative value as its 32-bit pattern: -2 is reported as 4294967294
    // (0xFFFFFFFE).
    if (s.dir_x != 0 && s.dir_x != 1 && s.dir_x != -1) return named("dir_x", static_cast<unsigned>(s.dir_x));
    if (s.dir_y != 0 && s.dir_y != 1 && s.dir_y != -1) return named("dir_y", static_cast<unsigned>(s.dir_y));
    for (std::size_t i = 0; i < s.zoom_cells.size(); ++i)
        if (s.zoom_cells[i] >= COLOUR_CODE_COUNT) return named("zoom_cells[" + std::to_string(i) + "]", s.zoom_cells[i]);
    // Outside grid editing these fields may hold anything left over, so they are tested only while
    // it is active. Row 0 and column 0 are refused, 24 is the last row allowed, and the cursor has
    // to lie within the grid, edges included.
    if (s.grid_edit_active != FLAG_OFF) {
        if (s.grid_first_row == 0 || s.grid_first_row > s.grid_last_row || s.grid_last_row >= 25)
            return named("grid_last_row", s.grid_last_row);
        if (s.grid_first_col == 0 || s.grid_first_col > s.grid_last_col || s.grid_last_col > chroma::GRID_LAST_COLUMN_ON_SCREEN)
            return named("grid_last_col", s.grid_last_col);
        if (s.grid_cursor_row < s.grid_first_row || s.grid_cursor_row > s.grid_last_row)
            return named("grid_cursor_row", s.grid_cursor_row);
        if (s.grid_cursor_col < s.grid_first_col || s.grid_cursor_col > s.grid_last_col)
            return named("grid_cursor_col", s.grid_cursor_col);
    }
    // RECORD_SIZE itself is allowed: the index then stands just past the record's last byte.
    if (s.record_index > RECORD_SIZE) return named("record_index", s.record_index);
    if (s.nibble_phase != 0 && s.nibble_phase != 0xFF) return named("nibble_phase", s.nibble_phase);
    if (s.file_error_code > 5) return named("file_error_code", s.file_error_code);
    if (s.file_name_input[0] != FILE_NAME_INPUT_MAXIMUM) return named("file_name_input[0]", s.file_name_input[0]);
    if (s.file_control_block[0] > 26) return named("file_control_block drive", s.file_control_block[0]);
    // Blanks pass, as the name is padded with them. Where char is signed, a byte from 0x80 up
    // would be negative without the cast.
    for (char c : s.current_file_name)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
            return named("current_file_name character", static_cast<unsigned char>(c));
    // Comes last, when the drive byte is known to be at most 26 and the shown name to be
    // printable, so its message can quote the name.
    return name_mismatch(s);
}

std::optional<std::string> stack_out_of_range(const machine::Registers& cpu, const EditorState& s) {
    // A stack segment of zero means the copy has none recorded yet. With another SS the processor
    // is on somebody else's stack, and its pointer says nothing about this one.
    if (s.stack_segment == 0 || cpu.ss != s.stack_segment) return std::nullopt;
    // Below 0x40 bytes a handler's frame would already reach past the stack's bottom.
    if (cpu.sp > chroma::layout::STACK_TOP || cpu.sp < 0x40) return named("stack pointer", cpu.sp);
    return std::nullopt;
}

std::vector<Range> changeable_areas(machine::VirtualPc& pc, const std::vector<ChromaCopy>& copies) {
    using namespace machine;
    std::vector<Range> out;
    auto add = [&](std::uint32_t begin, std::uint32_t end) { out.push_back({begin, end}); };
    // A vector takes four bytes at four times its number: INT 9 lies at 0x24 to 0x27, INT 1Ch at
    // 0x70 to 0x73.
    for (std::uint8_t vector : {std::uint8_t{0x09}, std::uint8_t{0x1C}}) add(vector * 4u, vector * 4u + 4);
    add(bios_data::linear(bios_data::EQUIPMENT_WORD), bios_data::linear(bios_data::EQUIPMENT_WORD + 2));
    add(bios_data::linear(bios_data::KEYBOARD_FLAGS), bios_data::linear(bios_data::KEYBOARD_BUFFER_END));
    add(bios_data::linear(bios_data::VIDEO_MODE), bios_data::linear(bios_data::COLOUR_SELECT + 1));
    add(bios_data::linear(bios_data::TIMER_COUNT), bios_data::linear(bios_data::RESET_FLAG + 2));
    const std::uint32_t frame = std::uint32_t{FRAME_BUFFER_SEGMENT} << 4;
    add(frame, frame + FRAME_BUFFER_BYTES);
    bool editor_active = false;
    for (const ChromaCopy& copy : copies) {
        add(paragraph_bytes(copy.psp), paragraph_bytes(copy.psp) + paragraph_bytes(copy.paragraphs));
        editor_active = editor_active || copy.editor_active;
    }
    // One active editor is enough to freeze the other programs' blocks, whichever copy in the list
    // it is.
    if (!editor_active) {
        // DOS, the prompt and what it runs: the whole arena but the copies' unused tails.
        for (const ArenaBlock& block : pc.dos().arena())
            if (block.program != frontend::PROGRAM_NAME)
                add(paragraph_bytes(block.segment), paragraph_bytes(block.segment) + paragraph_bytes(block.paragraphs));
    }
    std::sort(out.begin(), out.end(), [](const Range& a, const Range& b) { return a.begin < b.begin; });
    return out;
}

std::optional<std::string> MemoryWatch::check(machine::VirtualPc& pc, const std::vector<ChromaCopy>& copies) {
    const machine::Memory& memory = pc.machine().memory();
    const auto now = memory.span(0, machine::Memory::SIZE);
    std::vector<Range> areas = changeable_areas(pc, copies);
    std::optional<std::string> fault;
    // The first call after a reset has nothing to compare with and only records the memory.
    if (started_) {
        // What was changeable before or after the event is left alone.
        std::vector<Range> skip = areas;
        // Both lists are needed: a program that ended during the event owned its block only before
        // it, and one just loaded owns it only now.
        skip.insert(skip.end(), previous_areas_.begin(), previous_areas_.end());
        std::sort(skip.begin(), skip.end(), [](const Range& a, const Range& b) { return a.begin < b.begin; });
        std::uint32_t at = 0;
        // Compares from the end of the last skipped range up to `end`. It does nothing once a
        // fault is found, or when the next range starts at or before that point, as overlapping
        // ranges do.
        auto compare_up_to = [&](std::uint32_t end) {
            if (fault || end <= at) return;
            if (std::memcmp(now.data() + at, previous_.data() + at, end - at) != 0) {
                // memcmp has already found a difference before `end`, so the search for the first
                // changed byte needs no limit.
                std::uint32_t i = at;
                while (now[i] == previous_[i]) ++i;
                char text[96];
                std::snprintf(text, sizeof text, "memory at %05X changed from %02X to %02X", i, previous_[i], now[i]);
                fault = text;
            }
        };
        for (const Range& r : skip) {
            compare_up_to(r.begin);
            // A range inside an earlier, longer one ends before `at`; without the maximum the
            // sweep would step back and compare bytes that may change.
            at = std::max(at, r.end);
        }
        compare_up_to(machine::Memory::SIZE);
    }
    // Renewed after a fault too, so a stray change is reported once and the next call compares
    // with the memory as it is now.
    previous_.assign(now.begin(), now.end());
    previous_areas_ = std::move(areas);
    started_ = true;
    return fault;
}

}  // namespace monkey
