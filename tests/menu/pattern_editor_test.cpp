// The Patterns branch of the I/O options as the user meets it: the whole
// program runs stand-alone, keys are typed in the menu on the virtual clock,
// and the checks read the text page, the adapter, the record's patterns and
// the pattern files on drive A (the temporary folder).

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "frontend/game_port_calibration.h"
#include "input/device_config.h"
#include "state/editor_state.h"
#include "frontend/programs.h"
#include "support/chroma_fixture.h"
#include "support/menu_page.h"
#include "support/pad_pen.h"
#include "support/scan_codes.h"

namespace {

using namespace chroma;
using testing_support::MenuPage;

namespace scan = testing_support::scan;

// Every time given to a Session helper is added to this offset, so a test counts milliseconds from
// the menu while the fixture counts from the start of the run. Keys and checks are only queued at
// first; run() then plays both on one clock, and a test interleaves them by choosing times. Code
// that goes to the host directly, as the pad test does, has to add the offset itself.
constexpr std::int64_t MENU_MS = 3200;

// A run of the program with the keys of one session, counted from the menu's first key wait.
class Session {
public:
    explicit Session(const DeviceConfig& device = {}) : f(640, device) {}

    void tap(std::int64_t ms, std::uint8_t make) { f.tap_at(MENU_MS + ms, make); }
    // The time steps on before each tap, so the first key falls 50 ms after ms: keys(0, {I, P})
    // taps at 50 and 100. A check on the result needs a later time than the last of these.
    void keys(std::int64_t ms, std::initializer_list<std::uint8_t> makes) {
        for (std::uint8_t make : makes) tap(ms += 50, make);
    }
    void hold(std::int64_t from, std::int64_t to, std::uint8_t make) {
        f.press_at(MENU_MS + from, make);
        f.release_at(MENU_MS + to, make);
    }
    // Plus is the shifted equals key. The three events share one time, so the order they are
    // queued in is what puts the tap inside the shift.
    void plus(std::int64_t ms) {
        f.press_at(MENU_MS + ms, scan::LEFT_SHIFT);
        f.tap_at(MENU_MS + ms, scan::EQUALS);
        f.release_at(MENU_MS + ms, scan::LEFT_SHIFT);
    }
    // The make codes of a name of capital letters and digits, then Enter.
    void name(std::int64_t ms, const std::string& text) {
        // Make codes run on by one along a keyboard row, so a key's code is its row's first code
        // plus its place in the string: P is tenth in the second row, 0x10 + 9 = 0x19. The digit
        // row starts at 1 and ends with 0. A character in none of the rows is passed over without
        // a tap.
        static const std::string rows[] = {"1234567890", "QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
        static const std::uint8_t first[] = {0x02, 0x10, 0x1E, 0x2C};
        for (char c : text)
            for (int r = 0; r < 4; ++r)
                if (auto at = rows[r].find(c); at != std::string::npos) tap(ms += 20, static_cast<std::uint8_t>(first[r] + at));
        tap(ms + 50, scan::ENTER);
    }
    // The check runs later, inside run(), so whatever it captures by reference must still be alive
    // then.
    void at(std::int64_t ms, std::function<void()> check) {
        f.host().after_ms(MENU_MS + ms, [check](machine::Machine&) { check(); });
    }
    void run() { f.run("CHROMA", ""); }

    EditorState& state() { return f.context_of(f.running_chroma()).state; }
    const std::uint8_t* page() { return f.machine().memory().frame_buffer().data(); }
    std::string text(int row, int column, int count) {
        std::string t;
        // A row of the text page is 80 cells of two bytes, the character first and its attribute
        // after it, hence 160 bytes a row.
        for (int i = 0; i < count; ++i) t += static_cast<char>(page()[row * 160 + (column + i) * 2]);
        return t;
    }
    int attribute(int row, int column) { return page()[row * 160 + column * 2 + 1]; }
    std::string differences(const MenuPage& expected) { return testing_support::page_differences(expected, page()); }

    startup_tests::ChromaFixture f;
};

// A name of up to eight characters that no other run of the tests uses.
std::string own_file_name() { return "P" + std::to_string(::getpid() % 10'000'000); }

// A pattern whose every cell tells where it is: row r, column c holds (r + 2c) mod 4.
FillPattern telling_pattern() {
    FillPattern p{};
    // The formula differs when row and column change places, so a transposed pattern shows up: row
    // 0, column 1 holds 2, while row 1, column 0 holds 1.
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) p[r][c] = static_cast<std::uint8_t>((r + 2 * c) % 4);
    return p;
}

TEST(PatternEditor, EachPromptShowsItsTextAndEscLeavesWithTheHighlightsCleared) {
    struct Case {
        const char* name;
        std::uint8_t branch;  // 0: Esc at the branch prompt
        const char* title;
        const char* verb;
        int key_row;
    };
    const Case cases[] = {
        {"branch prompt", 0, nullptr, nullptr, 0},
        {"Load", scan::L, "     Pattern Load     ", "Load : ", 4},
        {"Edit", scan::E, "    Pattern Edit    ", "Edit : ", 5},
        {"Save", scan::S, "     Pattern Save     ", "Save : ", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        s.keys(0, {scan::I, scan::P});
        // Set by the queued check itself; without it, a check that did not run would pass
        // unnoticed.
        bool seen = false;
        // P is tapped at 100 and the branch key at 200, so 150 catches the branch prompt while it
        // waits.
        s.at(150, [&] {
            EXPECT_EQ(s.text(18, 5, 33), "Enter a Pattern Option (L,E,S) : ");
            EXPECT_EQ(s.attribute(18, 5), 0x07);
            EXPECT_EQ(s.attribute(3, 64), 0x5F | 0x80) << "the P blinks";
            EXPECT_EQ(s.attribute(2, 50), 0x5F | 0x80) << "the I blinks";
            seen = true;
        });
        // The first case has null texts, and its title must not reach the std::string below.
        if (c.branch != 0) {
            s.tap(200, c.branch);
            s.at(250, [&] {
                const std::string title = c.title;
                EXPECT_EQ(s.text(18, 5, static_cast<int>(title.size())), title);
                EXPECT_EQ(s.attribute(18, 5), 0x5F);
                EXPECT_EQ(s.text(19, 0, 62), std::string("Press Function Keys 7, 8, 9 or 10 to choose pattern to ") + c.verb);
                // The fixed part of the prompt is 55 characters long, so column 55 is the verb's
                // first letter.
                EXPECT_EQ(s.attribute(19, 55), 0x07);
                EXPECT_EQ(s.attribute(c.key_row, 68), 0x5F | 0x80) << "the branch's letter blinks";
            });
        }
        s.tap(300, scan::ESC);
        const auto patterns = FILL_PATTERNS_AT_LOAD;
        s.run();
        EXPECT_TRUE(seen);
        EXPECT_EQ(s.differences(MenuPage{}), "") << "the menu with its help lines and nothing blinking";
        EXPECT_EQ(s.state().fill_patterns, patterns);
        EXPECT_EQ(s.state().esc_abort_armed, FLAG_OFF) << "no file name was asked for";
    }
}

TEST(PatternEditor, EditOfF10StartsWithColourOneAndShowsTheFourthPatternCellByCell) {
    // "+" and Esc both end the editing, and both keep the change.
    for (std::uint8_t end : {std::uint8_t{0}, scan::ESC}) {
        SCOPED_TRACE(end == 0 ? "+" : "Esc");
        Session s;
        // The state is reached through the running program, so the pattern is put in from a queued
        // check, not before run().
        s.at(0, [&] { s.state().fill_patterns[3] = telling_pattern(); });
        // Another colour is chosen first so that the editor's own change to colour 1 can be seen.
        s.tap(20, scan::F9);  // colour 6, a pattern
        s.keys(50, {scan::I, scan::P, scan::E, scan::F10});
        bool shown = false;
        s.at(400, [&] {
            EXPECT_EQ(s.f.machine().memory().read8(0x449), 3);
            // With the blink bit 0x20 clear, an attribute's top bit makes its background bright
            // instead, which 0xA5, 0xC3 and 0xE1 in the grid rely on.
            EXPECT_EQ(s.f.machine().cga().mode(), 0x09) << "blinking off";
            EXPECT_EQ(s.text(0, 0, 80), std::string(30, ' ') + "*** Pattern Edit ***" + std::string(30, ' '));
            EXPECT_EQ(s.attribute(0, 0), 0x1F);
            EXPECT_EQ(s.state().current_colour, 1);
            EXPECT_EQ(s.text(22, 13, 3), " \x19 ") << "the arrow over F2";
            EXPECT_EQ(s.state().edit_screen_active, FLAG_ON);
            // Palette 0 on background 0: codes 0..3 as 0x0F, 0xA5, 0xC3, 0xE1.
            const int attributes[4] = {0x0F, 0xA5, 0xC3, 0xE1};
            for (int r = 0; r < 8; ++r)
                for (int c = 0; c < 8; ++c)
                    for (int i = 0; i < 3; ++i)
                        EXPECT_EQ(s.attribute(7 + r, 28 + 3 * c + i), attributes[(r + 2 * c) % 4]) << r << ", " << c;
            EXPECT_EQ(s.text(10, 37, 3), "\xB0\xB0\xB0") << "the cursor on cell column 13, row 10";
            EXPECT_EQ(s.text(6, 28, 24), std::string(24, ' '));
            shown = true;
        });
        s.tap(450, scan::F3);               // colour 2
        s.hold(550, 700, scan::SPACE);      // paints pattern row 3, column 3
        if (end == 0) s.plus(850);
        else s.tap(850, end);
        bool back = false;
        s.at(1100, [&] {
            EXPECT_EQ(s.state().edit_screen_active, FLAG_OFF);
            EXPECT_NE(s.f.machine().cga().mode() & 0x20, 0) << "blinking back on";
            EXPECT_EQ(s.differences(MenuPage(0, 0, 2)), "") << "the menu, with colour 2";
            back = true;
        });
        s.run();
        EXPECT_TRUE(shown);
        EXPECT_TRUE(back);
        FillPattern expected = telling_pattern();
        // This cell held (3 + 6) mod 4 = 1 before, so painting it with 2 is a real change.
        expected[3][3] = 2;
        EXPECT_EQ(s.state().fill_patterns[3], expected);
        EXPECT_EQ(s.state().fill_patterns[0], FILL_PATTERNS_AT_LOAD[0]);
    }
}

TEST(PatternEditor, APatternSavedFromF8AndLoadedIntoF10MakesTheTwoEqual) {
    const std::string name = own_file_name();
    const auto file = std::filesystem::temp_directory_path() / (name + ".PAT");
    std::filesystem::remove(file);
    Session s;
    s.at(0, [&] { s.state().fill_patterns[1] = telling_pattern(); });
    s.keys(50, {scan::I, scan::P, scan::S, scan::F8, scan::N});
    s.name(350, name);
    std::string after_save;
    // Compared during the run, because the load that follows draws over the page.
    s.at(900, [&] { after_save = s.differences(MenuPage{}); });
    s.keys(950, {scan::I, scan::P, scan::L, scan::F10, scan::N});
    s.name(1250, name);
    s.run();
    EXPECT_EQ(after_save, "") << "back to the help lines, nothing blinking";
    EXPECT_EQ(s.differences(MenuPage{}), "");
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    // Removed before the ASSERT, which would leave the test early and the file behind.
    std::filesystem::remove(file);
    ASSERT_GE(bytes.size(), 64u);
    // The file holds the pattern row by row, a byte a cell: byte 11 is row 1, column 3, so (1 + 6)
    // mod 4 = 3.
    for (int i = 0; i < 64; ++i) EXPECT_EQ(bytes[i], (i / 8 + 2 * (i % 8)) % 4) << "byte " << i;
    EXPECT_EQ(s.state().fill_patterns[3], telling_pattern());
    EXPECT_EQ(s.state().fill_patterns[1], telling_pattern());
    EXPECT_EQ(s.state().fill_patterns[2], FILL_PATTERNS_AT_LOAD[2]);
}


// The pad's 320 x 200 points spread over 26 x 20 cells, of which the 8 x 8 grid takes its share.
TEST(PatternEditor, ThePadPutsTheCursorOnTheCellUnderThePen) {
    struct Case {
        int x, y, column, row;
    };
    // 35 and 36 across, and 19 and 20 down, lie on either side of a cell's edge. The last two
    // points give the same cell, so the cursor stops at column 17, row 14 up to the pad's far
    // corner.
    const Case cases[] = {
        {0, 0, 10, 7}, {35, 19, 10, 7}, {36, 20, 11, 8}, {71, 100, 11, 11}, {264, 170, 17, 14}, {319, 199, 17, 14},
    };
    Session s(frontend::device_block_for(frontend::PointingDevice::pad));
    s.f.host().after_ms(0, [](machine::Machine& m) { testing_support::lift_pad_pen(m); });
    s.keys(0, {scan::I, scan::P, scan::E, scan::F7});
    std::int64_t ms = 400;
    for (const Case& c : cases) {
        s.f.host().after_ms(MENU_MS + ms, [c](machine::Machine& m) { testing_support::put_pad_pen(m, c.x, c.y); });
        // The check comes 250 ms after the pen is put down and 50 ms before it moves on. The case
        // is captured by value, as the loop has moved past it by then.
        s.at(ms + 250, [&, c] {
            SCOPED_TRACE(testing::Message() << "pen at " << c.x << ", " << c.y);
            EXPECT_EQ(s.state().grid_cursor_col, c.column);
            EXPECT_EQ(s.state().grid_cursor_row, c.row);
            // Cursor columns count from 10 at the grid's left edge: 3 * 10 - 2 = 28, the first
            // text column of the grid.
            EXPECT_EQ(s.text(c.row, 3 * c.column - 2, 3), "\xB0\xB0\xB0");
        });
        ms += 300;
    }
    s.f.host().after_ms(MENU_MS + ms, [](machine::Machine& m) {
        testing_support::lift_pad_pen(m);
    });
    s.tap(ms + 100, scan::ESC);
    s.run();
}

}  // namespace
