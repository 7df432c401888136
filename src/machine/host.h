#pragma once
// What the virtual PC needs from whoever runs it (a window or a script): the
// time, the input that is due, and a way to let time pass while the machine has
// nothing to do.

#include <filesystem>

#include "machine/types.h"

namespace machine {

class Machine;

// How far a key code the host sent the keyboard has gone into the foreground.
enum class KeyStage {
    read,    // read from port 0x60 for the first time (a keyboard interrupt has it)
    stored,  // the BIOS made a keystroke of it and put it in its buffer
    taken,   // that keystroke taken from the buffer (INT 16h)
};

// What rang the PC speaker's bell.
enum class BellSource {
    teletype,              // the BIOS's teletype output of character 07h
    keyboard_buffer_full,  // a keystroke that found the BIOS's buffer full
};

// What the foreground waits for while the machine idles.
struct Wait {
    enum class Kind {
        pause,      // a pause of the foreground, begun at `since`
        key,        // a key: the foreground is blocked on the keyboard
        interrupt,  // the next interrupt (HLT)
    };
    Kind kind = Kind::interrupt;
    Ticks since = 0;

    bool for_key() const { return kind == Kind::key; }
};

// A file the PC is done with, for a host that follows what is kept on disk.
struct FileDone {
    enum class Kind {
        written,     // DOS closed it after writing it, every write taken whole
        read_whole,  // DOS has read every byte of it, from its start on
        renamed,     // DOS gave it a new name: it is `new_path` now
        printed,     // the printer wrote this page
    };
    Kind kind = Kind::written;
    std::filesystem::path file;
    std::filesystem::path new_path;
};

class Host {
public:
    virtual ~Host() = default;

    // The current time of the run.
    virtual Ticks now() const = 0;

    // Called wherever the foreground could be interrupted: hand over input that
    // has fallen due (key codes to the keyboard, counts to the game port).
    virtual void poll(Machine&) {}

    // The machine has nothing to do before `deadline`. Let time pass up to it,
    // or less when input arrives. May end the run by throwing MachineStop.
    virtual void idle(Machine&, Ticks deadline, const Wait& wait) = 0;

    // The PC speaker's bell (a teletype BEL, a full key buffer).
    virtual void bell(BellSource) {}

    // The code numbered `number` (Keyboard::press, release) has reached this
    // stage, now. For a host that follows its keys; the foreground is not told.
    virtual void key_reached(Machine&, KeyNumber, KeyStage) {}

    // The foreground asked the BIOS for a keystroke and found none queued: a
    // read now waits for one, or a check (the foreground looks again later)
    // found the buffer empty. From here on a key typed is taken by what
    // asked. For a host that types only when the program listens.
    virtual void key_wait_began(Machine&) {}

    // DOS or the printer is done with a file, now. The foreground is not told.
    virtual void file_done(Machine&, const FileDone&) {}
};

}  // namespace machine
