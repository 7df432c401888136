#include "menu/print_picture.h"

#include <array>

#include "platform/bios_video.h"
#include "platform/cga.h"
#include "platform/printer.h"
#include "state/editor_state.h"

namespace chroma {

namespace {

// Nothing to say after a page, the trouble of each way a print fails, in the
// order of PrintOutcome.
constexpr auto PRINT_MESSAGES = std::to_array<ScreenText>({
    "$",
    "Picture NOT printed : Disk Write Error!$",
    "Picture NOT printed : PRINT001 to PRINT999 are all taken!$",
});
static_assert(PRINT_MESSAGES.size() == PRINT_OUTCOME_COUNT, "PRINT_MESSAGES: one message for every way a print ends");

// Entering the two-colour mode leaves its lit pixels white, and that is how
// the edit screen shows the picture when it comes back from the menu, whatever
// the background.
constexpr std::uint8_t TWO_COLOUR_LIT = 0x0F;

struct Appearance {
    std::uint8_t video_mode;
    std::uint8_t colour_select;
};

// The mode and colour select the edit screen sets for these settings.
Appearance appearance(const EditorState& s) {
    if (s.palette == PALETTE_TWO_COLOUR) return {platform::bios_video::MODE_640X200_TWO_COLOURS, TWO_COLOUR_LIT};
    auto select = static_cast<std::uint8_t>((s.background & platform::cga::COLOUR_SELECT_COLOUR) |
                                            platform::cga::COLOUR_SELECT_INTENSE |
                                            (s.palette == PALETTE_1 ? platform::cga::COLOUR_SELECT_PALETTE_1 : 0));
    return {platform::bios_video::MODE_320X200_FOUR_COLOURS, select};
}

PrintOutcome outcome_of(platform::printer::Status status) {
    switch (status) {
    case platform::printer::Status::printed: return PrintOutcome::printed;
    case platform::printer::Status::no_free_name: return PrintOutcome::no_free_name;
    case platform::printer::Status::disk_error: break;
    }
    return PrintOutcome::disk_error;
}

}  // namespace

PrintReport print_picture(Context& ctx) {
    Appearance look = appearance(ctx.state);
    platform::printer::Result result =
        platform::printer::print_picture(ctx.pc, {ctx.state.undo_copy_segment, 0}, look.video_mode, look.colour_select);
    PrintOutcome outcome = outcome_of(result.status);
    return {outcome, result.page, PRINT_MESSAGES[static_cast<std::size_t>(outcome)]};
}

}  // namespace chroma
