#pragma once
// The main menu's "?" option: the picture, as the undo copy holds it while the
// menu is up, printed in the colours the edit screen shows it in, as a page
// PRINTnnn.PNG in drive A's folder.

#include <cstdint>

#include "control/context.h"
#include "textui/text_screen.h"

namespace chroma {

enum class PrintOutcome : std::uint8_t {
    printed,
    disk_error,    // drive A's folder did not take the page
    no_free_name,  // PRINT001.PNG .. PRINT999.PNG are all there
};
inline constexpr std::uint8_t PRINT_OUTCOME_COUNT = 3;

struct PrintReport {
    PrintOutcome outcome = PrintOutcome::printed;
    std::uint16_t page = 0;  // nnn of PRINTnnn.PNG when printed; 0 otherwise
    // What the menu's trouble line says after "Trouble - " (textui/trouble.h):
    // "$", nothing, when printed.
    ScreenText message;
};

// Prints the undo copy with the current palette and background. It changes
// nothing: not the record, not the picture, not the screen; the menu shows the
// report's message and goes on.
PrintReport print_picture(Context& ctx);

}  // namespace chroma
