// The menu clock in the whole program: CHROMA runs stand-alone with DOS's
// clock set before it starts, its menu waits for a key, and row 0 of the text
// page is read at chosen moments. The tests paint row 0 as an empty title bar
// (80 blanks in 0x1F) and forget the drawn date, as the menu's redraw does, so
// that every cell the clock writes is its own.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "control/memory_layout.h"
#include "machine/dos/dos_clock.h"
#include "support/chroma_fixture.h"
#include "support/scan_codes.h"

using machine::DateTime;
using startup_tests::ChromaFixture;

namespace {

namespace scan = testing_support::scan;
constexpr std::uint8_t TITLE_BAR_ATTRIBUTE = 0x1F;
constexpr std::uint32_t TEXT_PAGE = 0xB8000;
constexpr int COLUMNS = 80;
// The time takes 11 characters, so it fills columns 69 to 79 and ends at the edge of the row.
constexpr int TIME_COLUMN = 69;

// The banner's three-second pause is over and the menu waits for a key.
constexpr std::int64_t MENU_WAITS_MS = 3500;
// Half a second into the fifth second after start: what DOS read at the last
// tick is the fifth second, whatever the phase of the ticks.
constexpr std::int64_t FIFTH_SECOND_MS = 5500;
// A timer tick comes every 54.9 ms.
constexpr std::int64_t ONE_TICK_MS = 55;

// One text row with characters and attributes kept apart. Both start as zeros, so a row that was
// not read cannot pass for a title bar of blanks.
struct Row {
    std::array<std::uint8_t, COLUMNS> characters{};
    std::array<std::uint8_t, COLUMNS> attributes{};

    std::string text() const { return {characters.begin(), characters.end()}; }
};

// A title bar holding `date` from column 0 and `time` from column 69.
std::string title_bar(const std::string& date, const std::string& time) {
    std::string bar(COLUMNS, ' ');
    // As many blanks are taken out as characters put in, so the bar stays 80 long and the time
    // still lands on column 69.
    bar.replace(0, date.size(), date);
    bar.replace(TIME_COLUMN, time.size(), time);
    return bar;
}

// The offset is in hundredths of a second: 5 seconds before is -500.
DateTime seconds_before(const DateTime& at, int seconds) { return machine::dos_clock::advanced(at, -100LL * seconds); }

// One virtual PC for one stand-alone run. The constructor sets the DOS clock, so queued
// milliseconds and the displayed seconds count from the same moment. Queue the actions first and
// call run last. The actions hold this object and references to the test's variables, which
// therefore have to live until run returns.
class ClockRun {
public:
    explicit ClockRun(const DateTime& boot) { f.pc().dos().set_date_time(boot); }

    ChromaFixture f;

    chroma::EditorState& state() { return f.context_of(f.running_chroma()).state; }

    // Row 0 becomes 80 blanks in `attribute`; with `forget_date` clock_date is zeroed as well.
    void blank_row_at(std::int64_t ms, std::uint8_t attribute, bool forget_date) {
        f.host().after_ms(ms, [this, attribute, forget_date](machine::Machine& m) {
            for (int column = 0; column < COLUMNS; ++column) {
                // A text cell is two bytes, the character and then its attribute: column 69 has
                // its character at 0xB808A and its attribute at 0xB808B.
                m.memory().write8(TEXT_PAGE + 2 * column, ' ');
                m.memory().write8(TEXT_PAGE + 2 * column + 1, attribute);
            }
            // Zero stands for no date drawn yet, so the next tick writes the date even on the same
            // day.
            if (forget_date) state().clock_date = 0;
        });
    }
    void blank_title_bar_at(std::int64_t ms, bool forget_date = true) {
        blank_row_at(ms, TITLE_BAR_ATTRIBUTE, forget_date);
    }
    // The row is filled during run, so it can be compared only after that.
    void read_row_at(std::int64_t ms, Row& into) {
        f.host().after_ms(ms, [&into](machine::Machine& m) {
            for (int column = 0; column < COLUMNS; ++column) {
                into.characters[column] = m.memory().read8(TEXT_PAGE + 2 * column);
                into.attributes[column] = m.memory().read8(TEXT_PAGE + 2 * column + 1);
            }
        });
    }
    // "+": from the menu to the edit screen.
    void type_plus_at(std::int64_t ms) {
        f.press_at(ms, scan::LEFT_SHIFT);
        f.tap_at(ms, scan::EQUALS);
        f.release_at(ms, scan::LEFT_SHIFT);
    }
    void at(std::int64_t ms, std::function<void(machine::Machine&)> action) { f.host().after_ms(ms, std::move(action)); }
    void run() { f.run("CHROMA", ""); }
};

// Compares the whole row, so anything drawn outside the date and time fields fails as well.
void expect_title_bar(const Row& row, const std::string& date, const std::string& time, const std::string& label) {
    EXPECT_EQ(row.text(), title_bar(date, time)) << label;
    for (int column = 0; column < COLUMNS; ++column)
        EXPECT_EQ(row.attributes[column], TITLE_BAR_ATTRIBUTE) << label << ", column " << column;
}

}  // namespace

// The expected strings fix the clock's way of counting: hours above 12 lose 12 and get PM,
// midnight's hour is 00, and the hour from noon reads 12 with AM.
TEST(MenuClock, ShowsTheDateFromColumnZeroAndTheTimeFromColumn69) {
    struct Case {
        DateTime shown;
        const char* date;
        const char* time;
    } cases[] = {
        {{1984, 3, 7, 0, 0, 0, 0}, "March  7, 1984     ", "00:00:00 AM"},
        {{1984, 3, 7, 0, 59, 30, 0}, "March  7, 1984     ", "00:59:30 AM"},
        {{1984, 3, 7, 9, 41, 27, 0}, "March  7, 1984     ", "09:41:27 AM"},
        {{1984, 3, 7, 12, 0, 0, 0}, "March  7, 1984     ", "12:00:00 AM"},
        {{1984, 3, 7, 12, 30, 0, 0}, "March  7, 1984     ", "12:30:00 AM"},
        {{1984, 3, 7, 13, 5, 9, 0}, "March  7, 1984     ", "01:05:09 PM"},
        {{1984, 3, 7, 23, 59, 59, 0}, "March  7, 1984     ", "11:59:59 PM"},
        {{1990, 1, 1, 10, 0, 0, 0}, "January  1, 1990     ", "10:00:00 AM"},
        {{1980, 2, 29, 18, 45, 3, 0}, "February  29, 1980     ", "06:45:03 PM"},
        {{2009, 9, 30, 20, 0, 0, 0}, "September  30, 2009     ", "08:00:00 PM"},
        {{2099, 12, 31, 11, 11, 11, 0}, "December  31, 2099     ", "11:11:11 AM"},
    };
    for (const Case& c : cases) {
        // Starting 5 seconds early puts the wanted time in the fifth second. For the first case
        // the clock starts on March 6 at 23:59:55.
        ClockRun clock(seconds_before(c.shown, 5));
        Row row;
        // Painted after the menu is up and two seconds before the reading, so that many ticks fall
        // between and everything read was written by the clock.
        clock.blank_title_bar_at(MENU_WAITS_MS);
        clock.read_row_at(FIFTH_SECOND_MS, row);
        clock.run();
        expect_title_bar(row, c.date, c.time, std::string(c.date) + c.time);
    }
}

TEST(MenuClock, TheMonthIsWrittenInTheTitleBarsAttributeTheRestKeepsEachCellsOwn) {
    constexpr std::uint8_t OTHER_ATTRIBUTE = 0x4E;
    ClockRun clock({1984, 10, 12, 10, 0, 0, 0});
    Row row;
    clock.blank_row_at(MENU_WAITS_MS, OTHER_ATTRIBUTE, true);
    clock.read_row_at(FIFTH_SECOND_MS, row);
    clock.run();

    EXPECT_EQ(row.text(), title_bar("October  12, 1984     ", "10:00:05 AM"));
    // The seven letters of October. From the blank after them onwards, the clock must change
    // characters and leave attributes alone.
    const int month_cells = 7;
    for (int column = 0; column < COLUMNS; ++column)
        EXPECT_EQ(row.attributes[column], column < month_cells ? TITLE_BAR_ATTRIBUTE : OTHER_ATTRIBUTE)
            << "column " << column;
}

// Midnight falls 5000 ms after the start. The first reading comes 50 ms before it and the second
// 55 ms after, by when a tick must have come. The date is not forgotten in between, so only the
// change of day can cause the new drawing.
TEST(MenuClock, WhenTheDayChangesWhileTheMenuWaitsTheDateIsDrawnAgainAtTheNextTick) {
    ClockRun clock({1989, 12, 31, 23, 59, 55, 0});
    Row before_midnight, after_midnight;
    clock.blank_title_bar_at(MENU_WAITS_MS);
    clock.read_row_at(4950, before_midnight);
    clock.read_row_at(5000 + ONE_TICK_MS, after_midnight);
    clock.run();

    expect_title_bar(before_midnight, "December  31, 1989     ", "11:59:59 PM", "before midnight");
    // The new date is two characters shorter than the old one, 16 against 18, so its trailing
    // blanks are needed to wipe out the end of the old.
    expect_title_bar(after_midnight, "January  1, 1990     ", "00:00:00 AM", "after midnight");
}

TEST(MenuClock, TheDateIsDrawnOnlyWhenItChangedOrClockDateWasZeroed) {
    ClockRun clock({1995, 5, 20, 8, 0, 0, 0});
    Row kept, forgotten;
    // The row is blanked but the drawn date is remembered, so the ticks that follow may write the
    // time only.
    clock.blank_title_bar_at(MENU_WAITS_MS, false);
    clock.read_row_at(4900, kept);
    // Same day, same row: zeroing the field is all that changes, and the tick within the next 55
    // ms has to bring the date back.
    clock.at(5000, [&](machine::Machine&) { clock.state().clock_date = 0; });
    clock.read_row_at(5000 + ONE_TICK_MS, forgotten);
    clock.run();

    expect_title_bar(kept, "", "08:00:04 AM", "the same day, clock_date kept");
    expect_title_bar(forgotten, "May  20, 1995     ", "08:00:05 AM", "after clock_date := 0");
}

TEST(MenuClock, OnTheEditScreenNothingIsDrawn) {
    ClockRun clock({1984, 6, 1, 10, 0, 0, 0});
    clock.type_plus_at(MENU_WAITS_MS);
    std::vector<std::uint8_t> picture;
    // Starts at a value the check rejects, so the test cannot pass if the action at 7000 ms did
    // not run.
    std::uint8_t wait_depth = 0xAA;
    clock.at(7000, [&](machine::Machine& m) {
        auto fb = m.memory().frame_buffer();
        picture.assign(fb.begin(), fb.end());
        // Zero shows that the program is not inside a key wait on the edit screen, unlike in the
        // menu.
        wait_depth = clock.state().key_wait_depth;
        EXPECT_EQ(m.memory().read8(0x449), 4) << "the edit screen's graphics mode";
    });
    clock.run();

    EXPECT_EQ(wait_depth, 0);
    // The clock's row of characters would be the picture's first eight lines,
    // which the new picture leaves blank: even lines from 0, odd ones from 0x2000.
    ASSERT_EQ(picture.size(), 0x4000u);
    for (int line = 0; line < 8; ++line) {
        std::size_t start = (line % 2) * 0x2000 + (line / 2) * 80;
        for (std::size_t i = start; i < start + 80; ++i) ASSERT_EQ(picture[i], 0) << "line " << line << ", byte " << i;
    }
}

TEST(MenuClock, AKeyWaitUnderAGraphicsScreenFlagDrawsNothingUntilTheFlagIsCleared) {
    ClockRun clock({1984, 6, 1, 10, 0, 0, 0});
    Row flagged, cleared;
    clock.blank_title_bar_at(MENU_WAITS_MS);
    // The menu's text screen stays up and only the flag is changed, which shows that the flag
    // alone holds the clock back.
    clock.at(MENU_WAITS_MS, [&](machine::Machine&) { clock.state().edit_screen_active = chroma::FLAG_ON; });
    clock.read_row_at(6000, flagged);
    clock.at(6100, [&](machine::Machine&) { clock.state().edit_screen_active = chroma::FLAG_OFF; });
    // The date was forgotten at 3500 ms and could not be drawn since, so the first tick after
    // clearing must write both date and time.
    clock.read_row_at(6100 + ONE_TICK_MS, cleared);
    clock.run();

    expect_title_bar(flagged, "", "", "a graphics screen flagged");
    expect_title_bar(cleared, "June  1, 1984     ", "10:00:06 AM", "the flag cleared");
}

namespace {

// The user tick handler found at start-up: counts the ticks it is given.
constexpr machine::FarAddr EARLIER_TICK_HANDLER{0xC800, 0x0000};
int earlier_handler_ticks = 0;

// The BIOS keeps its tick count as a low word at 0x46C and a high word at 0x46E.
std::uint32_t bios_tick_count(machine::Machine& m) { return m.memory().read16(0x46C) | m.memory().read16(0x46E) << 16; }

}  // namespace

TEST(MenuClock, WhileTheEditorHasTheMachineTheHandlerInstalledBeforeGetsNoTicks) {
    ClockRun clock({1984, 6, 1, 10, 0, 0, 0});
    // The counter is global and outlives a test, so it is reset before use.
    earlier_handler_ticks = 0;
    clock.f.machine().routines().add(EARLIER_TICK_HANDLER, "test: earlier tick handler",
                                     [](machine::Machine&) { ++earlier_handler_ticks; });
    // Has to be set before the run, so that the program finds this handler in place and takes it
    // for the earlier one.
    clock.f.machine().set_vector(0x1C, EARLIER_TICK_HANDLER);

    // A stretch of time with the ticks counted in it by the BIOS and by the earlier handler. The
    // two windows lie on either side of the switch to the edit screen at 6000 ms.
    struct Window {
        const char* name;
        std::int64_t from_ms, to_ms;
        std::uint32_t bios_ticks = 0;
        int handler_ticks = 0;
    } windows[] = {{"the menu, drawing", MENU_WAITS_MS, 5500}, {"the edit screen", 6500, 8500}};
    clock.type_plus_at(6000);
    for (Window& w : windows) {
        // Both actions share this pair: the first stores the counts when the window opens, the
        // second subtracts them when it closes. It is shared because the loop body is long over
        // when they fire.
        auto start = std::make_shared<std::pair<std::uint32_t, int>>();
        clock.at(w.from_ms, [start](machine::Machine& m) { *start = {bios_tick_count(m), earlier_handler_ticks}; });
        clock.at(w.to_ms, [start, &w](machine::Machine& m) {
            w.bios_ticks = bios_tick_count(m) - start->first;
            w.handler_ticks = earlier_handler_ticks - start->second;
        });
    }
    clock.run();

    for (const Window& w : windows) {
        // Two seconds at 54.9 ms a tick make about 36. The bound shows that ticks did arrive,
        // without which a count of 0 for the handler would prove nothing.
        EXPECT_GT(w.bios_ticks, 30u) << w.name;
        EXPECT_EQ(w.handler_ticks, 0) << w.name;
    }
    EXPECT_EQ(clock.f.machine().vector(0x1C).segment,
              clock.f.running_chroma() + chroma::layout::CODE_PARAGRAPH) << "still the clock's own vector";
}

namespace {

// Stands in front of DOS: notes the user tick vector at each get-date call.
std::vector<machine::FarAddr>* tick_vectors_seen = nullptr;
constexpr machine::FarAddr DOS_SPY{0xC800, 0x0100};

}  // namespace

TEST(MenuClock, WhileItDrawsTheTickVectorNamesTheHandlerThatWasInstalledBefore) {
    ClockRun clock({1984, 6, 1, 10, 0, 0, 0});
    std::vector<machine::FarAddr> seen;
    tick_vectors_seen = &seen;
    const machine::FarAddr earlier = clock.f.machine().vector(0x1C);
    // Every INT 21h call passes through here and goes on to the real service. Function 0x2A, get
    // date, marks the moments when the clock is at work, and the tick vector is noted then.
    clock.f.machine().routines().add(DOS_SPY, "test: DOS spy", [](machine::Machine& m) {
        if (m.cpu().ah() == 0x2A) tick_vectors_seen->push_back(m.vector(0x1C));
        m.call_as_interrupt(machine::Dos::SERVICE_ENTRY);
    });
    clock.f.machine().set_vector(0x21, DOS_SPY);
    // Does nothing but keep an event pending: the run ends once nothing is scheduled while a key
    // is awaited, and the clock needs time to tick.
    clock.at(5000, [](machine::Machine&) {});
    clock.run();

    // Without this check the loop below would pass on an empty list.
    ASSERT_FALSE(seen.empty());
    // A tick that arrives during the drawing thus goes to the earlier handler and does not enter
    // the clock a second time.
    for (const machine::FarAddr& v : seen) EXPECT_EQ(v, earlier);
}

TEST(MenuClock, ATickLeavesTheForegroundsRegistersAndCursorAsTheyWere) {
    ClockRun clock({1984, 6, 1, 10, 0, 0, 0});
    machine::Registers before, after;
    std::uint16_t cursor_after = 0;
    Row row;
    clock.blank_title_bar_at(MENU_WAITS_MS);
    // Calls the tick interrupt by hand, in the middle of the menu's key wait, with recognisable
    // register values. The menu's own registers are saved first and put back last, so that the
    // program can go on afterwards.
    clock.at(4000, [&](machine::Machine& m) {
        // The row is in the high byte and the column in the low one: 12 * 256 + 34 = 0x0C22.
        constexpr std::uint16_t CURSOR_ROW_12_COLUMN_34 = 12 << 8 | 34;
        m.memory().write16(0x450, CURSOR_ROW_12_COLUMN_34);  // the BIOS's cursor of page 0
        const machine::Registers foreground = m.cpu();
        m.cpu().ax = 0x1234, m.cpu().bx = 0x2345, m.cpu().cx = 0x3456, m.cpu().dx = 0x4567, m.cpu().si = 0x5678,
        m.cpu().di = 0x6789, m.cpu().bp = 0x789A, m.cpu().es = 0x89AB;
        // Taken after the loading, so it also holds the registers left alone, such as SP, DS and
        // the flags.
        before = m.cpu();
        // Makes the date due as well, so the handler takes its longest path, with the most
        // registers and cursor moves to restore.
        clock.state().clock_date = 0;
        clock.state().clock_second = 0xFF;  // no second: the time is drawn too
        m.interrupt(0x1C);
        after = m.cpu();
        cursor_after = m.memory().read16(0x450);
        m.cpu() = foreground;
    });
    clock.read_row_at(4001, row);
    clock.run();

    // Unchanged registers would mean little if the handler had returned without drawing, so the
    // row is checked first.
    EXPECT_EQ(row.text(), title_bar("June  1, 1984     ", "10:00:04 AM")) << "the tick drew";
    // Pairs each register's name with a pointer to its member, so that one loop compares them all
    // and a failure names the register.
    const std::pair<const char*, std::uint16_t machine::Registers::*> kept[] = {
        {"ax", &machine::Registers::ax}, {"bx", &machine::Registers::bx}, {"cx", &machine::Registers::cx},
        {"dx", &machine::Registers::dx}, {"si", &machine::Registers::si}, {"di", &machine::Registers::di},
        {"bp", &machine::Registers::bp}, {"sp", &machine::Registers::sp}, {"ds", &machine::Registers::ds},
        {"es", &machine::Registers::es}, {"ss", &machine::Registers::ss}, {"cs", &machine::Registers::cs},
        {"ip", &machine::Registers::ip}, {"flags", &machine::Registers::flags},
    };
    for (const auto& [name, reg] : kept) EXPECT_EQ(after.*reg, before.*reg) << name;
    EXPECT_EQ(cursor_after, 12 << 8 | 34);
}
