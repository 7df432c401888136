/*
 * Turns a frame buffer into a map of coloured points, and builds the map a test expects from lists
 * of shape points. Shapes are gathered as plain lists in which repeats count, then inverted over
 * the codes in one step. Both maps leave out colour 0, so they can be compared directly.
 */
#include "support/picture_points.h"

#include "support/cross_hair.h"

namespace testing_support {

int code_at(const std::vector<std::uint8_t>& frame_buffer, int x, int y) {
    // For (5, 3) the byte is 0x2000 + 80 + 1 = 8273, and the shift of 4 brings down its second
    // pair of bits.
    return (frame_buffer[static_cast<std::size_t>((y % 2) * 0x2000 + (y / 2) * 80 + x / 4)] >> (6 - 2 * (x % 4))) & 3;
}

Codes set_points_of(const std::vector<std::uint8_t>& frame_buffer) {
    Codes points;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            if (const int code = code_at(frame_buffer, x, y)) points[{x, y}] = code;
    return points;
}

Points cross_hair_points(int cx, int cy) {
    Points points;
    for (auto [dx, dy] : CROSS_HAIR_OFFSETS) points.emplace_back(cx + dx, cy + dy);
    return points;
}

Points block_outline(int x0, int y0, int x1, int y1) {
    Points points;
    for (int d = 0; d <= 3; ++d) {
        points.insert(points.end(), {{x0 + d, y0}, {x1 - d, y0}, {x0 + d, y1}, {x1 - d, y1}});
        // At d = 0 these would repeat the corners, and a point listed twice cancels out when
        // inverted. Marks that meet in a block with x1 - x0 of 6 or less cancel in the same way.
        if (d > 0) points.insert(points.end(), {{x0, y0 + d}, {x1, y0 + d}, {x0, y1 - d}, {x1, y1 - d}});
    }
    return points;
}

Points horizontal(int x0, int x1, int y) {
    Points points;
    for (int x = x0; x <= x1; ++x) points.emplace_back(x, y);
    return points;
}

Points vertical(int x, int y0, int y1) {
    Points points;
    for (int y = y0; y <= y1; ++y) points.emplace_back(x, y);
    return points;
}

Points joined(std::initializer_list<Points> parts) {
    Points all;
    for (const Points& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

Codes shown_with(Codes codes, const Points& shapes) {
    std::map<PicturePoint, int> times;
    for (const PicturePoint& p : shapes) ++times[p];
    // Inversion swaps 0 with 3 and 1 with 2. A point missing from the map is created as 0 and
    // becomes 3, while a 3 becomes 0 and is erased below.
    for (const auto& [p, n] : times)
        if (n % 2 != 0) codes[p] = 3 - codes[p];
    std::erase_if(codes, [](const auto& entry) { return entry.second == 0; });
    return codes;
}

Codes with_cursor(const Points& drawn, int cx, int cy) {
    Codes codes;
    // Assigning rather than counting means a point drawn twice is still colour 1.
    for (const PicturePoint& p : drawn) codes[p] = 1;
    return shown_with(codes, cross_hair_points(cx, cy));
}

}  // namespace testing_support
