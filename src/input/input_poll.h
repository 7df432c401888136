#pragma once
// One reading of everything the user steers with, made once a pass by the
// edit loop and by the cell grid editor: the pointing device on the game
// port, its button, and the keyboard. A direction key moves the cursor for as
// long as it is held, at the loop's own rate; a printable key is typed in
// Text mode and in the grid editor; any other key is a command of the edit
// screen. The results are fields of the record, read after the poll returns.

#include <cstdint>

#include "control/context.h"
#include "input/key_input.h"

namespace chroma {

// What the caller's screen makes of the keys the poll itself does not use.
struct PollKeys {
    // The command keys, in index order (letters upper case).
    KeyList commands;
    // Runs a listed key; it may jump away instead of returning (a mode
    // change, a restart, the menu).
    void (*run_command)(Context& ctx, KeyChoice key);
    // Text mode: draws typed_char at the cursor.
    void (*type_character)(Context& ctx);
};

// device_active, point_confirmed, typed_char, the device's fields and
// key_direction, as the device, the keys and the Space bar give them now.
// Outside Dot and Text a confirmation waits for the Space bar's release.
void poll_input(Context& ctx, const PollKeys& keys);

}  // namespace chroma
