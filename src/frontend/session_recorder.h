#pragma once
// The session's input as the PC received it, kept from boot as a script in
// the headless runner's format (script.h), so that `--headless --script FILE`
// replays it with no options to the same frame buffer, text page and files:
// first the run's settings that change what happens (the tail, the device or
// its block, the memory, the disk space), then a clock line with the date and
// time the PC started with, each event at the virtual time the PC took it with
// waits between, and a last wait from the last event to the end.
//
// Pad and stick positions are written only where a reading would see them:
// a position that no reading of the game port took before the next one came
// is left out (it changed nothing the program could know), and so is a
// position the pad already had.
//
// A session starts it at boot (Session::record_from_boot, before the run);
// the session notes every script event it applies. A host that hands the PC
// input of its own (the window, the web page) notes it here too, at the
// virtual time it handed it over, which must be a moment a headless run could
// have handed it over as well, one where an idle of the machine returned:
// the codes its keys sent (key), the game port after each event (game_port),
// a file it put on drive A or took away (upload, remove); script_text gives
// the script so far, upload_files the files its upload lines name.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frontend/options.h"
#include "machine/dos/dos.h"
#include "machine/game_port.h"
#include "machine/types.h"

namespace frontend {

struct ScriptEvent;

class SessionRecorder {
public:
    // From boot: the date and time the PC's clock started with, and the options
    // of the run (the keys' mapping is the host's: the codes it sends are what
    // is kept, so it is not written).
    SessionRecorder(const Options& options, const machine::DateTime& boot_clock);

    // A key's make code (down) or break code reached the PC's keyboard at `at`.
    void key(machine::Ticks at, std::uint8_t make_code, bool down);
    // The game port after input was handed to it at `at`: a new position of
    // stick A, or its button pressed or let go, is noted.
    void game_port(machine::Ticks at, const machine::GamePort& port);
    // A script's event the PC received at `at` (a macro's, a replayed
    // script's); `port` as it stands after it. Snapshots are not input.
    void event(machine::Ticks at, const ScriptEvent& event, const machine::GamePort& port);
    // Drive A's file `dos_name` got these bytes, or went, at `at`.
    void upload(machine::Ticks at, const std::string& dos_name, std::shared_ptr<const std::vector<std::uint8_t>> bytes);
    void remove(machine::Ticks at, const std::string& dos_name);

    // The time of the last event noted (0 before the first).
    machine::Ticks last_event_at() const;

    // An upload's bytes, for the file its line names beside the script.
    struct UploadFile {
        std::string name;
        std::shared_ptr<const std::vector<std::uint8_t>> bytes;
    };
    // The script from boot to `now`. Each upload's line names its file
    // `upload_prefix`, its number and its DOS name ("rec-uploads/1-PIC.BSV").
    std::string script_text(machine::Ticks now, const std::string& upload_prefix = "") const;
    std::vector<UploadFile> upload_files(const std::string& upload_prefix) const;

    // The script from boot to `now` in `file`, the uploads' files in a folder
    // beside it named after it (FILE-uploads), each put in place as every file the PC writes
    // (machine/host_files/). Throws std::runtime_error when one cannot be.
    void write(const std::filesystem::path& file, machine::Ticks now) const;

    // The lines that make `ticks` of waiting, to the tick as the parser reads them.
    static std::string wait_lines(machine::Ticks ticks);

private:
    struct Line {
        machine::Ticks at;
        std::string text;
        std::shared_ptr<const std::vector<std::uint8_t>> upload;  // an upload's bytes: its file is named on writing
    };
    struct Position {
        machine::Ticks at;
        std::uint16_t x, y;
        std::uint64_t readings;  // the port's readings begun when it came
    };

    void add(machine::Ticks at, std::string text, std::shared_ptr<const std::vector<std::uint8_t>> upload = {});
    void write_pending_position();
    std::string position_line(std::uint16_t x, std::uint16_t y) const;

    std::vector<std::string> setup_;
    std::vector<Line> lines_;
    std::optional<Position> pending_;                        // not yet read by the program
    std::optional<std::pair<std::uint16_t, std::uint16_t>> position_;  // the last one written
    bool button_ = false;
    bool stick_;  // positions are a joystick's, not the pad's
};

}  // namespace frontend
