#pragma once
// The modes of the edit screen. The first fifteen follow the order of their
// mode letters; the rest are the internal steps of the block operations and
// the menu's block file operations. What each mode is and does is its entry
// in the table of the modes (control/mode_table.h).

#include <cstdint>

namespace chroma {

enum EditMode : std::uint8_t {
    MODE_DOT = 0,
    MODE_LINE = 1,
    MODE_BOX = 2,
    MODE_CIRCLE = 3,
    MODE_TEXT = 4,
    MODE_PAINT = 5,
    MODE_REPAINT = 6,
    MODE_COPY = 7,
    MODE_XFER = 8,
    MODE_UPEND = 9,
    MODE_MIRROR = 10,
    MODE_SWAP = 11,
    MODE_ERASE = 12,
    MODE_FORM = 13,
    MODE_ZOOM = 14,
    MODE_SELECT = 15,
    MODE_PLACE = 16,
    MODE_APPLY = 17,
    MODE_BLOCK_LOAD = 18,
    MODE_BLOCK_SAVE = 19,
};

inline constexpr std::uint8_t EDIT_MODE_COUNT = 20;

}  // namespace chroma
