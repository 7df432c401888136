// Zoom as the user meets it: the whole program runs stand-alone, "+" in the
// menu brings up the edit screen, Z and a point open the zoomed block on the
// text screen, and the cell grid editor is driven with the keys, the Space
// bar and the pad. The checks read the record, the text page, the adapter and
// the picture (or, once the menu is up, the undo copy that keeps it).

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <utility>

#include "frontend/game_port_calibration.h"
#include "input/device_config.h"
#include "state/edit_modes.h"
#include "state/editor_state.h"
#include "frontend/programs.h"
#include "support/edit_screen_fixture.h"
#include "support/pad_pen.h"
#include "support/scan_codes.h"

namespace {

using namespace chroma;

namespace scan = testing_support::scan;

// Z at 0 and the point confirmed at 100..160: the grid is up by then.
constexpr std::int64_t GRID_UP_MS = 400;

struct Point {
    int x, y;
    bool operator==(const Point&) const = default;
};

// Chosen with the cursor in the middle, (160, 100): the corner 13 left and 10 up.
constexpr Point MIDDLE_CORNER{147, 90};


class Zoom : public testing_support::EditScreenTest {
protected:
    explicit Zoom(const DeviceConfig& device = {}) : EditScreenTest(device) {}

    void hold(std::int64_t from, std::int64_t to, std::uint8_t make) {
        press(from, make);
        release(to, make);
    }
    // Z, then the Apply point where the outline stands.
    void zoom() {
        tap(0, scan::Z);
        hold(100, 160, scan::SPACE);
    }

    std::span<std::uint8_t> picture() { return f.machine().memory().frame_buffer(); }
    std::span<std::uint8_t> undo_copy() {
        return f.machine().memory().span(machine::FarAddr{state().undo_copy_segment, 0}, 0x4000);
    }
    static std::uint8_t& byte_of(std::span<std::uint8_t> screen, Point p) {
        return screen[(p.y % 2) * 0x2000 + (p.y / 2) * 80 + p.x / 4];
    }
    static int code_in(std::span<std::uint8_t> screen, Point p) { return (byte_of(screen, p) >> (6 - 2 * (p.x % 4))) & 3; }
    void set_code(Point p, int code) {
        const int shift = 6 - 2 * (p.x % 4);
        byte_of(picture(), p) = static_cast<std::uint8_t>((byte_of(picture(), p) & ~(3 << shift)) | (code << shift));
    }
    // Every point of a screen that is not colour 0.
    static std::map<std::pair<int, int>, int> set_points_in(std::span<std::uint8_t> screen) {
        std::map<std::pair<int, int>, int> points;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                if (int code = code_in(screen, {x, y}); code != 0) points[{x, y}] = code;
        return points;
    }

    // The text page's character and attribute at a cell.
    std::pair<int, int> text_cell(int row, int column) {
        const std::size_t at = static_cast<std::size_t>(row * 160 + column * 2);
        return {picture()[at], picture()[at + 1]};
    }
    // Grid cell (column, row), counted from 1: its three character cells.
    void expect_grid_cell(int column, int row, int character, int attribute) {
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(text_cell(row, 3 * column - 2 + i), (std::pair{character, attribute}))
                << "cell " << column << ", " << row;
    }
    int bells() { return static_cast<int>(f.machine().bells()); }
};

TEST_F(Zoom, TheBlockUnderTheOutlineIsShownCellByCellOnTheTextScreenWithBlinkingOff) {
    // The corners while the cross-hair is in the middle, the middle once the
    // outline stands at the corners: neither shape falls on them.
    on_machine(-50, [&](machine::Machine&) {
        set_code(MIDDLE_CORNER, 1);                                 // cell (1, 1)
        set_code({MIDDLE_CORNER.x + 25, MIDDLE_CORNER.y + 19}, 3);  // cell (26, 20)
        set_code({MIDDLE_CORNER.x + 26, MIDDLE_CORNER.y}, 3);       // just right of the block
    });
    on_machine(50, [&](machine::Machine&) {
        set_code({MIDDLE_CORNER.x + 12, MIDDLE_CORNER.y + 9}, 2);  // cell (13, 10), where the cursor starts
    });
    zoom();
    bool checked = false;
    at(GRID_UP_MS, [&] {
        EXPECT_EQ(f.machine().memory().read8(0x449), 3) << "80 x 25 colour text";
        EXPECT_EQ(f.machine().cga().mode(), 0x09) << "80 columns, video on, blinking off";
        std::string title;
        for (int column = 0; column < 80; ++column) {
            title += static_cast<char>(text_cell(0, column).first);
            EXPECT_EQ(text_cell(0, column).second, 0x1F);
        }
        EXPECT_EQ(title, std::string(31, ' ') + "*** Block Zoom ***" + std::string(31, ' '));
        expect_grid_cell(1, 1, ' ', 0xA5);
        expect_grid_cell(2, 1, ' ', 0x0F);
        expect_grid_cell(26, 20, ' ', 0xE1);
        expect_grid_cell(13, 10, 0xB0, 0xC3);
        EXPECT_EQ(text_cell(1, 79), (std::pair{int{' '}, 0x07})) << "the point right of the block is not shown";
        EXPECT_EQ(text_cell(22, 14).first, 0x19) << "the arrow over colour 1";
        EXPECT_EQ(state().grid_edit_active, FLAG_ON);
        EXPECT_EQ(state().current_mode, MODE_DOT) << "the grid runs as Dot";
        checked = true;
    });
    run();
    EXPECT_TRUE(checked);
}

TEST_F(Zoom, APatternAsTheCurrentColourBecomesColourOne) {
    tap(-50, scan::F9);  // pattern 3, colour 6
    zoom();
    at(GRID_UP_MS, [&] {
        EXPECT_EQ(state().current_colour, 1);
        EXPECT_EQ(text_cell(22, 14).first, 0x19) << "the arrow over F2";
        EXPECT_EQ(text_cell(22, 64).first, ' ');
    });
    tap(GRID_UP_MS + 50, scan::ESC);
    at(GRID_UP_MS + 300, [&] { EXPECT_EQ(state().current_colour, 1) << "the colour left chosen in the grid"; });
    run();
}

TEST_F(Zoom, EscWithoutPaintingRewritesTheBlockUnchangedAndLeavesTheOutlineOnIt) {
    // Well inside the block, away from the outline's corner marks.
    const std::map<std::pair<int, int>, int> drawn{{{152, 95}, 1}, {{159, 99}, 3}, {{165, 104}, 2}};
    // Once the outline has taken the cross-hair's place.
    on_machine(50, [&](machine::Machine&) {
        for (auto [p, code] : drawn) set_code({p.first, p.second}, code);
        state().fill_direction = FILL_UP;  // a write-back through the brush would run on upwards
    });
    zoom();
    tap(GRID_UP_MS + 50, scan::ESC);
    at(GRID_UP_MS + 300, [&] {
        EXPECT_EQ(f.machine().memory().read8(0x449), 4) << "the graphics screen again";
        EXPECT_EQ(state().current_mode, MODE_APPLY);
        EXPECT_EQ(state().selected_mode, MODE_ZOOM);
        EXPECT_EQ(state().pens[PEN_LIVE].marker, MARKER_BLOCK);
        EXPECT_EQ((Point{state().pens[PEN_LIVE].x, state().pens[PEN_LIVE].y}), MIDDLE_CORNER);
        EXPECT_EQ(state().fill_direction, FILL_UP);
        auto seen = set_points_in(picture());
        for (auto [p, code] : drawn) {
            EXPECT_EQ(seen[p], code) << p.first << ", " << p.second;
            seen.erase(p);
        }
        EXPECT_EQ(seen.size(), 28u) << "nothing else but the outline's four corner marks";
    });
    // One point zooms the block again.
    hold(GRID_UP_MS + 350, GRID_UP_MS + 410, scan::SPACE);
    at(GRID_UP_MS + 650, [&] { EXPECT_EQ(f.machine().memory().read8(0x449), 3) << "the grid on the text screen"; });
    run();
}

TEST_F(Zoom, ACellPaintedInTheGridCoversAPointOfHigherPrecedenceAndPlusGoesToTheMenu) {
    on_machine(50, [&](machine::Machine&) {
        state().precedence = {0, 1, 0, 3, 1, 1, 1, 1};
        set_code({159, 99}, 3);
        set_code({160, 99}, 3);
    });
    zoom();
    tap(GRID_UP_MS, scan::F3);                     // colour 2
    hold(GRID_UP_MS + 100, GRID_UP_MS + 250, scan::SPACE);  // paints cell (13, 10)
    tap(GRID_UP_MS + 350, scan::RIGHT);            // onto (14, 10), not painted
    at(GRID_UP_MS + 450, [&] {
        expect_grid_cell(13, 10, ' ', 0xC3);
        expect_grid_cell(14, 10, 0xB0, 0xE1);
    });
    shifted_tap(GRID_UP_MS + 500, scan::EQUALS);
    at(GRID_UP_MS + 800, [&] {
        EXPECT_EQ(state().edit_screen_active, FLAG_OFF) << "the menu";
        EXPECT_EQ(set_points_in(undo_copy()), (std::map<std::pair<int, int>, int>{{{159, 99}, 2}, {{160, 99}, 3}}));
        EXPECT_EQ(state().current_colour, 2);
        EXPECT_EQ(state().width, WIDTH_SMALL);
    });
    run();
}

TEST_F(Zoom, InTheGridF5ToF10AndTheShiftedKeysPassSilentlyAndOtherKeysBeep) {
    struct Step {
        const char* name;
        std::uint8_t make;
        bool shifted;
        int beeps;
        int colour;
    };
    const Step steps[] = {
        {"F5", scan::F5, false, 0, 1},     {"F6", scan::F6, false, 0, 1}, {"F10", scan::F10, false, 0, 1},
        {"Shift+F1", scan::F1, true, 0, 1}, {"F4", scan::F4, false, 0, 3}, {"Q", scan::Q, false, 1, 3},
        {"Enter", scan::ENTER, false, 1, 3}, {"F1", scan::F1, false, 0, 0},
    };
    zoom();
    std::int64_t ms = GRID_UP_MS;
    int before = 0;
    at(ms - 50, [&] { before = bells(); });
    for (const Step& step : steps) {
        if (step.shifted) shifted_tap(ms, step.make);
        else tap(ms, step.make);
        at(ms + 200, [&, step] {
            SCOPED_TRACE(step.name);
            EXPECT_EQ(bells() - before, step.beeps);
            EXPECT_EQ(state().current_colour, step.colour);
            EXPECT_EQ(text_cell(22, 10 * step.colour + 4).first, 0x19);
            EXPECT_EQ(state().grid_edit_active, FLAG_ON) << "still in the grid";
            before = bells();
        });
        ms += 300;
    }
    run();
}

class ZoomWithPad : public Zoom {
protected:
    ZoomWithPad() : Zoom(frontend::device_block_for(frontend::PointingDevice::pad)) {
        f.host().after_ms(0, [](machine::Machine& m) { lift_pen(m); });
    }
    static void lift_pen(machine::Machine& m) { testing_support::lift_pad_pen(m); }
    static void pen_at(machine::Machine& m, int x, int y) { testing_support::put_pad_pen(m, x, y); }
};

// 12 x 10 pad points a cell, counted from one cell in: column 1 and row 1
// are for the keys only.
TEST_F(ZoomWithPad, ThePenPutsTheCursorOnTheCellUnderIt) {
    struct Case {
        Point pen;
        int column, row;
    };
    const Case cases[] = {
        {{0, 0}, 2, 2},     {{11, 9}, 2, 2},      {{12, 10}, 3, 3},  {{160, 100}, 15, 12},
        {{288, 180}, 26, 20}, {{319, 199}, 26, 20}, {{287, 179}, 25, 19},
    };
    zoom();
    std::int64_t ms = GRID_UP_MS;
    for (const Case& c : cases) {
        on_machine(ms, [c](machine::Machine& m) { pen_at(m, c.pen.x, c.pen.y); });
        at(ms + 250, [&, c] {
            SCOPED_TRACE(testing::Message() << "pen at " << c.pen.x << ", " << c.pen.y);
            EXPECT_EQ(state().grid_cursor_col, c.column);
            EXPECT_EQ(state().grid_cursor_row, c.row);
            expect_grid_cell(c.column, c.row, 0xB0, 0x0F);
        });
        ms += 300;
    }
    on_machine(ms, [](machine::Machine& m) { lift_pen(m); });
    run();
}

}  // namespace
