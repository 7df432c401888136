/*
 * Each function changes one field of the editor state in place and draws nothing. The steps wrap
 * round; the two key setters do not check their key, so callers must pass only keys from the
 * documented ranges.
 */
#include "input/setting_keys.h"

#include "input/key_input.h"

namespace chroma {

namespace {

constexpr std::uint8_t PRECEDENCE_MASK = 3;

std::uint8_t next(std::uint8_t value, std::uint8_t count) { return static_cast<std::uint8_t>((value + 1) % count); }

}  // namespace

void step_width(EditorState& s) { s.width = next(s.width, WIDTH_COUNT); }

void step_precedence(EditorState& s) {
    std::uint8_t& precedence = s.precedence[s.current_colour];
    // The mask wraps the value: 3 + 1 = 4 becomes 0.
    precedence = static_cast<std::uint8_t>((precedence + 1) & PRECEDENCE_MASK);
}

void step_palette(EditorState& s) { s.palette = next(s.palette, PALETTE_COUNT); }

void step_background(EditorState& s) { s.background = next(s.background, BACKGROUND_COUNT); }

void set_speed_of_key(EditorState& s, std::uint8_t key) { s.speed = static_cast<std::uint8_t>(key - '1'); }

void set_colour_of_key(EditorState& s, std::uint8_t key) {
    auto colour = static_cast<std::uint8_t>(key - KEY_F1);
    // Closes the gap of F5 and F6: F7 gives 6 - 2 = 4.
    if (key >= KEY_F7) colour = static_cast<std::uint8_t>(colour - (KEY_F7 - KEY_F5));
    s.current_colour = colour;
}

}  // namespace chroma
