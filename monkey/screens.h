#pragma once
// Which screen the virtual PC shows, told from what anyone can observe: the
// video mode, the text page, the program's record and which program of the
// virtual DOS has the machine.

#include <array>
#include <cstddef>
#include <string_view>

#include "machine/pc.h"
#include "monkey/checks.h"

namespace monkey {

enum class Screen {
    starting,      // the program is loading, or shows its banner
    menu,          // the main menu waits for a key
    yes_no,        // "Are You Sure (Y/N) ?"
    fill,          // the fill dialog
    io,            // the I/O options
    blocks,        // the Blocks branch
    patterns,      // the Patterns branch
    pattern_slot,  // F7 to F10 for a pattern
    swap_colours,  // the two colours of Swap
    use_name,      // the current file name, Y or N
    name_entry,    // a file name typed on DOS's line input
    drive_letter,  // the drive of a directory list
    any_key,       // a list, a report or a file error waits for any key
    edit,          // the edit screen in a drawing mode
    edit_text,     // the edit screen in Text mode
    edit_block,    // the edit screen in a block operation
    zoom_grid,     // the cells of Zoom
    pattern_grid,  // the cells of Pattern Edit
    prompt,        // the virtual DOS's command prompt, with a resident copy waiting
    host_program,  // a program run from the prompt (DEMO, SHOW) has the screen
    count,
};

inline constexpr std::size_t SCREEN_COUNT = static_cast<std::size_t>(Screen::count);
inline constexpr std::array<std::string_view, SCREEN_COUNT> SCREEN_NAMES{
    "starting", "menu", "yes/no question", "fill dialog", "I/O options", "block I/O options", "pattern options",
    "pattern slot", "swap colours", "use this name", "file name entry", "drive letter", "press any key",
    "edit screen", "edit screen, Text mode", "edit screen, block mode", "zoom grid", "pattern grid",
    "DOS prompt", "program under the resident copy",
};

Screen observe(machine::VirtualPc& pc, const std::vector<ChromaCopy>& copies);

// Row `row` of the 80 x 25 text page, as characters.
std::string text_row(const machine::Memory& memory, int row);

}  // namespace monkey
