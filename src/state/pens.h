#pragma once
// A pen: one point of the picture with its place in the frame buffer and the
// colour facts the plotting rule compares, so that a plot needs no further
// reads. The editor keeps seven of them; the slots below name their roles.

#include <cstdint>

namespace chroma {

// Which exclusive-or shape of the pen is on the picture.
inline constexpr std::uint8_t MARKER_NONE = 0x00;
inline constexpr std::uint8_t MARKER_CROSS = 0xFF;
// The pen is the top-left corner of a block outline; it also keeps the whole
// block inside the drawing bounds when it moves right or down.
inline constexpr std::uint8_t MARKER_BLOCK = 0x02;

struct PenRecord {
    std::uint16_t x = 0;                   // 0..319
    std::uint8_t y = 0;                    // 0..199
    std::uint8_t write_bits = 0;           // the drawing colour's code, in the point's bit position
    std::uint8_t draw_precedence = 0;      // precedence of the current colour
    std::uint8_t pixel_mask = 0xC0;        // the point's two bits within its byte
    std::uint8_t under_colour = 0;         // code found at the point (the colour index just plotted, after a plot)
    std::uint8_t under_precedence = 0;     // precedence of under_colour
    std::uint8_t pixel_index = 0;          // x mod 4; 0 is the leftmost point of the byte
    std::uint16_t byte_offset = 0;         // offset of the point's byte in the frame buffer
    std::uint8_t marker = MARKER_NONE;

    constexpr bool operator==(const PenRecord&) const = default;
};

using PenSlot = std::uint8_t;

inline constexpr PenSlot PEN_LIVE = 0;      // the cursor's point; the pen that draws
inline constexpr PenSlot PEN_NEWEST = 1;    // the newest confirmed point
inline constexpr PenSlot PEN_PREVIOUS = 2;  // the confirmed point before it
inline constexpr PenSlot PEN_SCRATCH = 3;   // parked pens: fill runs, block cursor
inline constexpr PenSlot PEN_HOLD = 4;      // the corner a box or a block operation keeps
inline constexpr PenSlot PEN_CENTRE = 5;    // the centre of the circle being drawn
inline constexpr PenSlot PEN_UNDO = 6;      // the live pen as it was when the undo copy was taken
inline constexpr PenSlot PEN_COUNT = 7;

}  // namespace chroma
