// The notes a window shows over its picture: each for two seconds, the last
// in place of the one before; the hint on the first edit screen only, for
// five seconds or until a key, and none with hints off.

#include <gtest/gtest.h>

#include <string>

#include "frontend/window_notes.h"

namespace {

using frontend::WindowNotes;

machine::Ticks ms(std::int64_t n) { return machine::ticks_from_milliseconds(n); }

TEST(WindowNotes, ANoteStandsForTwoSecondsInPlaceOfTheOneBefore) {
    WindowNotes notes(false);
    EXPECT_EQ(notes.at(0), "");
    EXPECT_EQ(notes.next_change(), machine::TICKS_NEVER);
    notes.note("Printed PRINT001.PNG", ms(100));
    EXPECT_EQ(notes.at(ms(100)), "Printed PRINT001.PNG");
    EXPECT_EQ(notes.next_change(), ms(2100));
    notes.note("Screenshot chromatoscribe-20260101-120000.png", ms(1000));
    EXPECT_EQ(notes.at(ms(2500)), "Screenshot chromatoscribe-20260101-120000.png");
    EXPECT_EQ(notes.at(ms(3000)), "");
    EXPECT_EQ(notes.next_change(), machine::TICKS_NEVER);
}

TEST(WindowNotes, CharactersBeyondAsciiShowAsQuestionMarks) {
    WindowNotes notes(false);
    notes.note("No screenshot: caf\xC3\xA9", 0);
    EXPECT_EQ(notes.at(0), "No screenshot: caf??");
}

TEST(WindowNotes, TheHintStandsOverTheFirstEditScreenUntilAKeyOrFiveSeconds) {
    const std::string hint(WindowNotes::HINT);
    EXPECT_EQ(hint, "+ menu \xFA Space sets a point \xFA arrows or mouse move \xFA F1-F4 colours");
    {
        WindowNotes notes(true);
        notes.place_shown("", 0);
        notes.place_shown("menu", ms(10));
        EXPECT_EQ(notes.at(ms(10)), "");
        notes.place_shown("edit screen", ms(20));
        EXPECT_EQ(notes.at(ms(4000)), hint);
        EXPECT_EQ(notes.at(ms(5020)), "");
        // Only the first time.
        notes.place_shown("edit screen", ms(9000));
        EXPECT_EQ(notes.at(ms(9000)), "");
    }
    {
        WindowNotes notes(true);
        notes.place_shown("edit screen", 0);
        notes.key_pressed();
        EXPECT_EQ(notes.at(ms(1)), "");
    }
    {
        // A key does not take a note away; a note takes the hint's place.
        WindowNotes notes(true);
        notes.place_shown("edit screen", 0);
        notes.note("Printed PRINT002.PNG", ms(5));
        notes.key_pressed();
        EXPECT_EQ(notes.at(ms(6)), "Printed PRINT002.PNG");
    }
    WindowNotes without_hints(false);
    without_hints.place_shown("edit screen", 0);
    EXPECT_EQ(without_hints.at(0), "");
}

}  // namespace
