/*
 * Works out which screen the program is showing from the state of the emulated machine, so that
 * the monkey can choose fitting keys. observe first looks for a copy whose editor is active;
 * without one, the running process decides. With one, the video mode and the grid flag lead either
 * to edit_screen, which goes by the editor's mode, or to text_screen, which goes by words that
 * text_row reads from the frame buffer.
 */
#include "monkey/screens.h"

#include <algorithm>
#include <string>
#include <utility>

#include "dos_programs/dos_programs.h"
#include "machine/bios/bios_data.h"
#include "state/edit_modes.h"

namespace monkey {

namespace {

constexpr int TEXT_COLUMNS = 80;
constexpr int FIRST_PROMPT_ROW = 18;
constexpr int LAST_ROW = 24;
// The BIOS modes 0 to 3 are the colour adapter's text modes; in_graphics takes any higher number
// as graphics.
constexpr std::uint8_t LAST_TEXT_MODE = 3;

bool in_graphics(const machine::Memory& memory) {
    return memory.read8(machine::bios_data::linear(machine::bios_data::VIDEO_MODE)) > LAST_TEXT_MODE;
}

// The prompt rows' texts, in the order they are looked for: a question added
// after another prompt wins over it.
constexpr std::pair<std::string_view, Screen> PROMPT_TEXTS[] = {
    {"Are You Sure (Y/N)", Screen::yes_no},
    {"Enter New File Name", Screen::name_entry},
    {"Use this Name", Screen::use_name},
    {"Enter Drive Letter", Screen::drive_letter},
    {"Press ANY key", Screen::any_key},
    {"Press A Key", Screen::any_key},
    {"Press Function Keys 7", Screen::pattern_slot},
    {"Press a Function Key for the Color", Screen::swap_colours},
    {"Set FILL", Screen::fill},
    {"Enter an I/O Option", Screen::io},
    {"Choose a Block I/O", Screen::blocks},
    {"Enter a Pattern Option", Screen::patterns},
};

Screen text_screen(const machine::Memory& memory, const chroma::EditorState& s) {
    if (s.grid_edit_active != chroma::FLAG_OFF)
        return text_row(memory, 0).find("Pattern Edit") != std::string::npos ? Screen::pattern_grid : Screen::zoom_grid;
    // The rows are joined without a separator, so a prompt that runs over the right edge into the
    // next row is still found.
    std::string prompt_rows;
    for (int row = FIRST_PROMPT_ROW; row <= LAST_ROW; ++row) prompt_rows += text_row(memory, row);
    for (const auto& [text, screen] : PROMPT_TEXTS) {
        if (prompt_rows.find(text) == std::string::npos) continue;
        // The words alone do not prove that a name is being asked for; while the flag is off the
        // search goes on with the later texts.
        if (screen == Screen::name_entry && s.esc_abort_armed == chroma::FLAG_OFF) continue;
        return screen;
    }
    // No known prompt in the rows means the menu, so a new prompt is taken for the menu until it
    // has an entry in the table.
    return Screen::menu;
}

// Relies on the numeric order of the modes: those from MODE_COPY up are block modes, except
// MODE_ZOOM. MODE_TEXT is tested first, wherever it lies in that order.
Screen edit_screen(const chroma::EditorState& s) {
    if (s.current_mode == chroma::MODE_TEXT) return Screen::edit_text;
    if (s.current_mode >= chroma::MODE_COPY && s.current_mode != chroma::MODE_ZOOM) return Screen::edit_block;
    return Screen::edit;
}

}  // namespace

std::string text_row(const machine::Memory& memory, int row) {
    std::string out(TEXT_COLUMNS, ' ');
    // Each cell is two bytes, the character and then its attribute, so a row takes 160 bytes and
    // row 2 starts at offset 320. Only the characters are read.
    const std::uint32_t at = (std::uint32_t{machine::FRAME_BUFFER_SEGMENT} << 4) + static_cast<std::uint32_t>(row * TEXT_COLUMNS * 2);
    for (int column = 0; column < TEXT_COLUMNS; ++column)
        out[static_cast<std::size_t>(column)] = static_cast<char>(memory.read8(at + static_cast<std::uint32_t>(column * 2)));
    return out;
}

Screen observe(machine::VirtualPc& pc, const std::vector<ChromaCopy>& copies) {
    const machine::Memory& memory = pc.machine().memory();
    const auto active = std::find_if(copies.begin(), copies.end(), [](const ChromaCopy& c) { return c.editor_active; });
    if (active == copies.end()) {
        const std::uint16_t running = pc.dos().current_psp();
        // A copy that is the running process but has no active editor is still on its way to one.
        if (std::any_of(copies.begin(), copies.end(), [&](const ChromaCopy& c) { return c.psp == running; }))
            return Screen::starting;
        // Otherwise the memory block that begins at the running process's segment names the
        // program. If no block matches, the answer is starting.
        for (const machine::ArenaBlock& block : pc.dos().arena())
            if (block.segment == running)
                return block.program == dos_programs::PROMPT_NAME ? Screen::prompt : Screen::host_program;
        return Screen::starting;
    }
    const chroma::EditorState& s = state_of(pc, *active);
    // The grid flag is tested along with the mode, as the grid editors are told apart by their
    // text in text_screen.
    if (s.grid_edit_active == chroma::FLAG_OFF && in_graphics(memory))
        return s.edit_screen_active != chroma::FLAG_OFF ? edit_screen(s) : Screen::starting;
    return text_screen(memory, s);
}

}  // namespace monkey
