#pragma once
// The picture in a copy of the frame buffer, as a run or a dump leaves it, as
// points and their colour codes; and the points of what the edit screen
// draws over it (the cross-hair, a block's outline, lines of points), to
// compare with.

#include <cstdint>
#include <initializer_list>
#include <map>
#include <utility>
#include <vector>

namespace testing_support {

using PicturePoint = std::pair<int, int>;  // x, y
using Points = std::vector<PicturePoint>;
using Codes = std::map<PicturePoint, int>;

// The colour code of point (x, y): even rows from offset 0, odd rows from
// 0x2000, 80 bytes a row, four points a byte with the leftmost in the high bits.
int code_at(const std::vector<std::uint8_t>& frame_buffer, int x, int y);
// The codes of the points that are not colour 0.
Codes set_points_of(const std::vector<std::uint8_t>& frame_buffer);

// The cross-hair's 20 points around (cx, cy), which itself is left alone.
Points cross_hair_points(int cx, int cy);
// The four corner marks of the outline of the block from (x0, y0) to (x1, y1).
Points block_outline(int x0, int y0, int x1, int y1);
Points horizontal(int x0, int x1, int y);
Points vertical(int x, int y0, int y1);
Points joined(std::initializer_list<Points> parts);

// What the picture shows: the codes, with the shapes inverted over them (a
// point inverted twice is as it was), colour 0 left out.
Codes shown_with(Codes codes, const Points& shapes);
// The points drawn in colour 1, with the cross-hair at (cx, cy) inverted over them.
Codes with_cursor(const Points& drawn, int cx, int cy);

}  // namespace testing_support
