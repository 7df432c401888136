#pragma once
// The drawing settings of the record in one value, to compare before, during
// and after an operation: the colour, fill direction and width, the drawing
// bounds and the three plotting flags.

#include <ostream>

#include "state/editor_state.h"

namespace testing_support {

struct DrawingSettings {
    int colour = 0, fill = 0, width = 0;
    int x_min = 0, x_max = 0, y_min = 0, y_max = 0;
    int precedence_off = chroma::FLAG_OFF, single_point = chroma::FLAG_OFF, xor_plot = chroma::FLAG_OFF;
    bool operator==(const DrawingSettings&) const = default;
};

inline DrawingSettings drawing_settings_of(const chroma::EditorState& s) {
    return {s.current_colour, s.fill_direction, s.width, s.x_min, s.x_max, s.y_min, s.y_max,
            s.precedence_off, s.single_point, s.xor_plot};
}

inline std::ostream& operator<<(std::ostream& out, const DrawingSettings& s) {
    return out << "colour " << s.colour << ", fill " << s.fill << ", width " << s.width << ", bounds " << s.x_min
               << ".." << s.x_max << " x " << s.y_min << ".." << s.y_max << ", flags " << s.precedence_off << " "
               << s.single_point << " " << s.xor_plot;
}

}  // namespace testing_support
