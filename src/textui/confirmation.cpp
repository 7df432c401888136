/*
 * Prints the question at the current BIOS cursor position and answers from the key's place in
 * YES_NO_KEYS rather than from its letter, so YES_INDEX must stay the place of 'Y' there.
 */
#include "textui/confirmation.h"

#include <array>

#include "input/key_input.h"
#include "platform/bios_video.h"
#include "textui/text_screen.h"

namespace chroma {

namespace {

constexpr ScreenText QUESTION = " Are You Sure (Y/N) ? $";
constexpr std::uint8_t QUESTION_ATTRIBUTE = 0x2F;
constexpr std::array<std::uint8_t, 2> YES_NO_KEYS{'Y', 'N'};
constexpr std::uint8_t YES_INDEX = 0;

}  // namespace

bool confirm_yes_no(Context& ctx) {
    const auto cursor = platform::bios_video::read_cursor(ctx.pc);
    print_at(ctx, {cursor.row, cursor.column}, QUESTION_ATTRIBUTE, QUESTION);
    return choose_key(ctx, YES_NO_KEYS).index == YES_INDEX;
}

}  // namespace chroma
