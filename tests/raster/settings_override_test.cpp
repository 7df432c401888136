// The drawing settings an operation changes for a while: in force while it
// draws, the user's again when it ends as it should, and after a jump only the
// plotting flags back, the colour, fill direction, width and bounds left as
// the operation had them.

#include "raster/settings_override.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "control/continuation.h"
#include "raster/brush.h"
#include "state/editor_state.h"
#include "support/drawing_settings.h"
#include "support/program_fixture.h"

namespace {

using namespace chroma;

using Settings = testing_support::DrawingSettings;
using testing_support::drawing_settings_of;

class SettingsOverrideTest : public ::testing::Test {
protected:
    // The user's settings: Fill Down, width Large and pattern 2, with the
    // bounds still those of width Small, as the W key leaves them.
    SettingsOverrideTest() {
        state().current_colour = 5;
        state().fill_direction = FILL_DOWN;
        state().width = WIDTH_SMALL;
        set_drawing_bounds(ctx());
        state().width = WIDTH_LARGE;
    }

    Context& ctx() { return program.context(); }
    EditorState& state() { return program.state(); }

    // The settings while an operation with `change` draws (its colour set to
    // 2 meanwhile), and after it: ended as it should, or left by a jump.
    Settings during_and_after(const SettingsChange& change, bool jumps, Settings& during) {
        try {
            const SettingsOverride drawing(ctx(), change);
            state().current_colour = 2;
            during = drawing_settings_of(state());
            if (jumps) enter_menu(ctx());
        } catch (const Jump& jump) {
            EXPECT_EQ(jump.to, Continuation::enter_menu);
        }
        return drawing_settings_of(state());
    }

    testing_support::ProgramFixture program;
};

constexpr std::uint8_t ON = FLAG_ON, OFF = FLAG_OFF;

TEST_F(SettingsOverrideTest, EachChangeIsInForceWhileTheOperationDrawsAndAllComeBackWhenItEnds) {
    const Settings user = drawing_settings_of(state());
    struct Case {
        const char* what;
        SettingsChange change;
        Settings during;
        Settings after;
    };
    const Case cases[] = {
        {"nothing", {}, {2, FILL_DOWN, WIDTH_LARGE, 0, 319, 0, 199, OFF, OFF, OFF}, user},
        {"the shapes' flags", {.precedence_off = true, .single_point = true, .xor_plot = true},
         {2, FILL_DOWN, WIDTH_LARGE, 0, 319, 0, 199, ON, ON, ON}, user},
        {"single points", SINGLE_POINTS, {2, FILL_OFF, WIDTH_SMALL, 0, 319, 0, 199, OFF, OFF, OFF}, user},
        {"points over anything", POINTS_OVER_ANYTHING, {2, FILL_OFF, WIDTH_SMALL, 0, 319, 0, 199, ON, OFF, OFF}, user},
        // The bounds are computed again for width Large: narrower than before.
        {"single points anywhere", SINGLE_POINTS_ANYWHERE, {2, FILL_OFF, WIDTH_SMALL, 0, 319, 0, 199, OFF, OFF, OFF},
         {5, FILL_DOWN, WIDTH_LARGE, 2, 317, 2, 197, OFF, OFF, OFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        state().width = WIDTH_SMALL;
        set_drawing_bounds(ctx());
        state().width = WIDTH_LARGE;
        Settings during{};
        EXPECT_EQ(during_and_after(c.change, false, during), c.after);
        EXPECT_EQ(during, c.during);
    }
}

TEST_F(SettingsOverrideTest, AJumpPutsBackOnlyThePlottingFlags) {
    Settings during{};
    const Settings after = during_and_after({.fill_off = true, .width_small = true, .bounds_of_width = true,
                                             .precedence_off = true, .single_point = true, .xor_plot = true},
                                            true, during);
    EXPECT_EQ(during, (Settings{2, FILL_OFF, WIDTH_SMALL, 0, 319, 0, 199, ON, ON, ON}));
    EXPECT_EQ(after, (Settings{2, FILL_OFF, WIDTH_SMALL, 0, 319, 0, 199, OFF, OFF, OFF}));
}

// Overrides inside one another each put back what they found: the inner one
// the outer one's settings, the outer one the user's.
TEST_F(SettingsOverrideTest, AnOverrideInsideAnotherPutsBackTheOuterOnesSettings) {
    const Settings user = drawing_settings_of(state());
    {
        const SettingsOverride outer(ctx(), {.fill_off = true, .single_point = true});
        const Settings outer_settings = drawing_settings_of(state());
        {
            const SettingsOverride inner(ctx(), {.precedence_off = true, .single_point = true, .xor_plot = true});
            EXPECT_EQ(drawing_settings_of(state()), (Settings{5, FILL_OFF, WIDTH_LARGE, 0, 319, 0, 199, ON, ON, ON}));
        }
        EXPECT_EQ(drawing_settings_of(state()), outer_settings);
    }
    EXPECT_EQ(drawing_settings_of(state()), user);
}

}  // namespace
