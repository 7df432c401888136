#pragma once
// The edit screen's modes, one entry a mode in mode order: its letter (none
// for the internal modes 15 to 19, which no key chooses), the points it
// collects before its handler runs, what entering it does, and its handler.
// Every other table of the modes is made from this one at compile time: the
// letters (MODE_LETTERS) that the edit screen's keys and the menu's keys begin
// with, and the points (POINTS_NEEDED), set-ups (MODE_SET_UPS) and handlers
// (MODE_HANDLERS) the edit loop reads. A new mode is one entry here, its
// number in state/edit_modes.h, and its set-up and handler in modes/.
//
// The set-ups and handlers are the edit screen's own (modes/); they are
// declared here, as the continuations are, so that the menu, which stands
// beside the edit screen and reads only the letters, reads the same table.

#include <algorithm>
#include <array>
#include <cstdint>

#include "control/context.h"
#include "control/key_table.h"
#include "state/edit_modes.h"
#include "state/table_checks.h"

namespace chroma {

using ModeRoutine = void (*)(Context&);

struct EditModeEntry {
    char letter;  // 0: no key of its own
    std::uint8_t points;
    ModeRoutine set_up;
    ModeRoutine handler;
};

// --- set-ups: what entering a mode does before the loop starts ---

// The mode's own points (POINTS_NEEDED), the cross-hair drawn (modes/edit_loop).
void own_points_setup(Context& ctx);
// A block operation begins by selecting a block: Select's two corners (modes/edit_loop).
void block_selection_setup(Context& ctx);
// Form: the form on the screen in the picture's place, then its block selected (modes/edit_loop).
void form_setup(Context& ctx);
// Text: the cell size from the font and the width, the last column and row at
// which a whole cell fits, the cursor moved to the top-left corner of its cell
// and drawn, one point needed (modes/text_mode).
void setup_text_grid(Context& ctx);
// Zoom: width Small, and the outline, up and to the left of the cursor's
// point and held on the picture, as the cursor of Apply (modes/zoom).
void zoom_setup(Context& ctx);
// Block Load: the block's size from the open file, its outline centred on the
// picture as the cursor, and Place (modes/block_files).
void block_load_setup(Context& ctx);

// --- handlers: what a mode does once its points are in (modes/) ---
// Each is called with the shapes off the picture, the live pen the last
// point, pen 1 the one before and pen 2 the one before that; it draws, puts
// the cursor back and says how many points the next round needs.

// Dot, Line, Box and Circle, each in its normal form and, with Repeat, a
// chained one (modes/figure_modes).
void dot_handler(Context& ctx);
void line_handler(Context& ctx);
void box_handler(Context& ctx);
void circle_handler(Context& ctx);
// Text: the cursor drawn again and one point needed; the mode confirms no
// points of its own (modes/text_mode).
void text_handler(Context& ctx);
// Paint and Repaint from the live pen (modes/paint).
void paint_handler(Context& ctx);
void repaint_fill(Context& ctx);
// Copy, Xfer, Upend and Mirror, told apart by current_mode: the block at pen 2
// onto the block at the live pen (modes/block_modes).
void copy_handler(Context& ctx);
// In the block at the live pen, current_colour becomes swap_to_colour (modes/block_modes).
void swap_handler(Context& ctx);
// The block at the live pen becomes colour 0 (modes/block_modes).
void erase_handler(Context& ctx);
// At the Apply point, pen 2 the block's corner on the form and the live pen
// the destination: the form's block copied onto the picture; Apply again, so
// that every further point lays another copy (modes/block_files).
void form_handler(Context& ctx);
// At the Apply point, the live pen the block's top-left corner: returns to the
// loop with the outline on the piece just edited (after Esc), or jumps to the
// menu (after "+") (modes/zoom).
void zoom_handler(Context& ctx);
// The block chain (modes/block_modes): Select's two corners are in pens 2 and
// 1; at Place the live pen is the block's top-left corner; at Apply, the
// destination's.
void select_handler(Context& ctx);
void place_handler(Context& ctx);
void apply_handler(Context& ctx);
// At the Place point, the live pen the chosen top-left corner: the block laid
// there, the file opened again and the outline centred for the next copy; it
// jumps on to the mode again (modes/block_files).
void block_load_handler(Context& ctx);
// At the Place point: the block written to the file created in the menu, then
// the menu with Dot as the mode (modes/block_files).
void block_save_handler(Context& ctx);

inline constexpr auto EDIT_MODES = std::to_array<EditModeEntry>({
    {'D', 1, own_points_setup, dot_handler},               // Dot
    {'L', 2, own_points_setup, line_handler},              // Line
    {'B', 2, own_points_setup, box_handler},               // Box
    {'C', 2, own_points_setup, circle_handler},            // Circle
    {'T', 1, setup_text_grid, text_handler},               // Text
    {'P', 1, own_points_setup, paint_handler},             // Paint
    {'R', 1, own_points_setup, repaint_fill},              // Repaint
    {'Y', 1, block_selection_setup, copy_handler},         // Copy
    {'X', 1, block_selection_setup, copy_handler},         // Xfer
    {'U', 1, block_selection_setup, copy_handler},         // Upend
    {'M', 1, block_selection_setup, copy_handler},         // Mirror
    {'S', 1, block_selection_setup, swap_handler},         // Swap
    {'E', 1, block_selection_setup, erase_handler},        // Erase
    {'/', 1, form_setup, form_handler},                    // Form
    {'Z', 1, zoom_setup, zoom_handler},                    // Zoom
    {0, 2, block_selection_setup, select_handler},         // Select
    {0, 1, block_selection_setup, place_handler},          // Place
    {0, 1, block_selection_setup, apply_handler},          // Apply
    {0, 1, block_load_setup, block_load_handler},          // Block Load
    {0, 1, block_selection_setup, block_save_handler},     // Block Save
});
static_assert(EDIT_MODES.size() == EDIT_MODE_COUNT, "EDIT_MODES: one entry for every edit mode, in mode order");
static_assert(none_null(EDIT_MODES, [](const EditModeEntry& m) { return m.set_up; }) &&
                  none_null(EDIT_MODES, [](const EditModeEntry& m) { return m.handler; }),
              "EDIT_MODES: every mode has a set-up and a handler");

// A column of EDIT_MODES as a table of its own, mode 0 first.
template <auto EditModeEntry::*field>
constexpr auto mode_column() {
    std::array<std::remove_cvref_t<decltype(EDIT_MODES[0].*field)>, EDIT_MODE_COUNT> column{};
    for (std::size_t i = 0; i < EDIT_MODE_COUNT; ++i) column[i] = EDIT_MODES[i].*field;
    return column;
}

// The modes with a letter come first, one after another.
inline constexpr std::uint8_t LETTERED_MODE_COUNT =
    static_cast<std::uint8_t>(std::count_if(EDIT_MODES.begin(), EDIT_MODES.end(), [](const EditModeEntry& m) { return m.letter != 0; }));
static_assert(std::all_of(EDIT_MODES.begin(), EDIT_MODES.begin() + LETTERED_MODE_COUNT,
                                  [](const EditModeEntry& m) { return m.letter != 0; }),
              "EDIT_MODES: the lettered modes come first");
static_assert(LETTERED_MODE_COUNT == MODE_SELECT, "EDIT_MODES: the internal modes have no letter");

// The letters of the lettered modes, in mode order: the first keys of the
// edit screen's and the menu's key lists, whose index is then the mode.
inline constexpr auto MODE_LETTERS = [] {
    std::array<std::uint8_t, LETTERED_MODE_COUNT> letters{};
    for (std::size_t i = 0; i < letters.size(); ++i) letters[i] = static_cast<std::uint8_t>(EDIT_MODES[i].letter);
    return letters;
}();

// The key list of a screen whose keys begin with the mode letters, so that a
// letter's index is its mode, followed by the keys of `others` (entries with
// a `key`, each with what it does), in their order.
template <typename Entry, std::size_t N>
constexpr auto mode_letters_then(const std::array<Entry, N>& others) {
    std::array<std::uint8_t, LETTERED_MODE_COUNT + N> keys{};
    std::copy(MODE_LETTERS.begin(), MODE_LETTERS.end(), keys.begin());
    const std::array<std::uint8_t, N> other_keys = keys_of(others);
    std::copy(other_keys.begin(), other_keys.end(), keys.begin() + LETTERED_MODE_COUNT);
    return keys;
}

}  // namespace chroma
