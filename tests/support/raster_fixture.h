#pragma once
// A fixture for the tests of the drawing operations: the editor's record in
// the virtual PC, the picture read and written point by point in the
// adapter's own layout (even rows from offset 0, odd rows from 0x2000, 80
// bytes a row, four points a byte with the leftmost in the high bits), and
// points gathered into sets so that a failure shows the points that differ.

#include <gtest/gtest.h>

#include <algorithm>
#include <compare>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <ostream>
#include <set>
#include <vector>

#include "raster/pen_record.h"
#include "support/program_fixture.h"

namespace raster_test {

struct Point {
    int x = 0;
    int y = 0;
    constexpr auto operator<=>(const Point&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Point& p) { return out << "(" << p.x << ", " << p.y << ")"; }

using PointSet = std::set<Point>;
// The colour code of each point that differs from an earlier picture.
using PointCodes = std::map<Point, int>;

// Every point of the rectangle x0..x1, y0..y1.
inline PointSet rectangle(int x0, int y0, int x1, int y1) {
    PointSet points;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) points.insert({x, y});
    return points;
}

inline PointSet united(std::initializer_list<PointSet> parts) {
    PointSet all;
    for (const PointSet& part : parts) all.insert(part.begin(), part.end());
    return all;
}

// The points that occur an odd number of times: what drawing them all by
// inversion leaves inverted.
inline PointSet odd_counts(const std::vector<Point>& points) {
    std::map<Point, int> counts;
    for (const Point& p : points) ++counts[p];
    PointSet odd;
    for (const auto& [p, n] : counts)
        if (n % 2 != 0) odd.insert(p);
    return odd;
}

class RasterTest : public ::testing::Test {
protected:
    // The machine starts in text mode with its page in the frame buffer; the
    // tests start from an empty picture.
    RasterTest() { std::fill(program.picture_screen().begin(), program.picture_screen().end(), std::uint8_t{0}); }

    chroma::Context& ctx() { return program.context(); }
    chroma::EditorState& state() { return program.state(); }
    chroma::PenRecord& pen(chroma::PenSlot slot) { return state().pens[slot]; }

    std::uint8_t& byte_of(int x, int y) {
        return program.picture_screen()[static_cast<std::size_t>((y % 2) * 0x2000 + 80 * (y / 2) + x / 4)];
    }
    void set_code(int x, int y, int code) {
        const int shift = 6 - 2 * (x % 4);
        byte_of(x, y) = static_cast<std::uint8_t>((byte_of(x, y) & ~(3 << shift)) | (code << shift));
    }
    int code_at(int x, int y) { return (byte_of(x, y) >> (6 - 2 * (x % 4))) & 3; }

    void paint(const PointSet& points, int code) {
        for (const Point& p : points) set_code(p.x, p.y, code);
    }
    void fill_picture(int code) { paint(rectangle(0, 0, 319, 199), code); }

    // Every point of the picture that holds the code.
    PointSet points_of(int code) {
        PointSet found;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                if (code_at(x, y) == code) found.insert({x, y});
        return found;
    }

    // The picture's codes, point by point, to compare with later.
    std::vector<std::uint8_t> codes() {
        std::vector<std::uint8_t> all;
        all.reserve(320 * 200);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) all.push_back(static_cast<std::uint8_t>(code_at(x, y)));
        return all;
    }
    PointCodes changes_since(const std::vector<std::uint8_t>& before) {
        PointCodes changed;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                if (before[static_cast<std::size_t>(320 * y + x)] != code_at(x, y)) changed[{x, y}] = code_at(x, y);
        return changed;
    }

    void place(chroma::PenSlot slot, Point p) {
        chroma::place_pen(ctx(), slot, static_cast<std::uint16_t>(p.x), static_cast<std::uint8_t>(p.y));
    }
    Point where(chroma::PenSlot slot) { return {pen(slot).x, pen(slot).y}; }
    // What locate_pen gives at the pen's own point now, in a spare slot.
    chroma::PenRecord relocated(chroma::PenSlot slot) {
        chroma::PenRecord copy = pen(slot);
        pen(chroma::PEN_UNDO) = copy;
        chroma::locate_pen(ctx(), chroma::PEN_UNDO);
        return pen(chroma::PEN_UNDO);
    }

    testing_support::ProgramFixture program;
};

}  // namespace raster_test
