#pragma once
// The texts start-up prints through DOS. Lines end in CR LF.

#include <string_view>

namespace chroma {

inline constexpr std::string_view SYSTEM_ENHANCEMENT_BANNER =
    "     The Chromatoscribe (tm)\r\n"
    "     System Enhancement Mode\r\n"
    "\n\n"
    "Instructions :\r\n"
    "     Anytime graphics exist on the screen which you would\r\n"
    "like to edit with KRO, simultaneoulsy press CTRL, ALT, and the big\r\n"
    "PLUS key on the numeric keypad.  KRO will take over and you will see\r\n"
    "the familiar cross-hair cursor.  To go to the menu just press the PLUS key\r\n"
    "again.\r\n"
    "\r\n";

inline constexpr std::string_view STAND_ALONE_BANNER =
    "     The Chromatoscribe (tm)\r\n"
    "       Stand   Alone   Mode\r\n";

// When DOS gave less memory than the stack and the buffers need.
inline constexpr std::string_view NOT_ENOUGH_MEMORY = "Not enough memory for the Chromatoscribe.\r\n";

}  // namespace chroma
