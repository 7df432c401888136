/*
 * Clears the prompt rows, chains the message onto the position where the heading ended, and waits
 * for a key whose value is dropped; the text is still on the screen when it returns.
 */
#include "textui/trouble.h"

#include "input/key_input.h"

namespace chroma {

namespace {

constexpr ScreenText TROUBLE = "Trouble - $";
constexpr ScreenText PRESS_A_KEY = "Press A Key to Continue : $";
constexpr std::uint8_t TROUBLE_ATTRIBUTE = 0xCF;
constexpr std::uint8_t MESSAGE_ATTRIBUTE = 0x0E;
constexpr TextPos KEY_PROMPT_POSITION{19, 8};

}  // namespace

void show_trouble(Context& ctx, ScreenText message) {
    clear_prompt_area(ctx);
    const TextPos after = print_at(ctx, PROMPT_POSITION, TROUBLE_ATTRIBUTE, TROUBLE);
    print_at(ctx, after, MESSAGE_ATTRIBUTE, message);
    print_at(ctx, KEY_PROMPT_POSITION, PLAIN_ATTRIBUTE, PRESS_A_KEY);
    read_key(ctx);
}

}  // namespace chroma
