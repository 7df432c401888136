#pragma once
// The host of a run on a web page: a virtual clock as a headless run's, which
// only the machine's waits move, paced to the page's real time; the person's
// input from the page's queue, taken only while the machine waits, a script
// (if any) played as a macro. While the machine idles the run yields to the
// browser until the machine's next deadline, the macro's next event or the
// next frame, whichever is first; an event from the page wakes it sooner.
// Nothing spins: the browser's own event loop runs while the program waits.
//
// The session's recorder (the page runs with --record) notes the person's
// input at the PC's time, and the files the page puts on drive A or deletes
// from it as `upload` and `delete` lines; when the page asks, the recording
// so far is written to --record's file.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "frontend/key_wait.h"
#include "frontend/options.h"
#include "frontend/picture_refresh.h"
#include "frontend/script_player.h"
#include "frontend/unsaved_work.h"
#include "frontend/web/web_input.h"
#include "frontend/window_notes.h"
#include "machine/host.h"

namespace frontend {

class WebHost : public machine::Host, private PictureOutput {
public:
    WebHost(Script script, const Options& options);

    // The session whose machine this host runs; the macro's events go to it.
    // The pad is plugged in with its puck lifted, as the window plugs it in.
    void attach(Session& session);

    machine::Ticks now() const override { return now_; }
    void poll(machine::Machine& machine) override;
    void idle(machine::Machine& machine, machine::Ticks deadline, const machine::Wait& wait) override;
    void bell(machine::BellSource source) override;
    void key_reached(machine::Machine& machine, machine::KeyNumber number, machine::KeyStage stage) override;
    void key_wait_began(machine::Machine& machine) override;
    void file_done(machine::Machine& machine, const machine::FileDone& done) override;

private:
    void show(const machine::Frame& frame) override;
    void show_place(const char* place) override;
    machine::Ticks shown_time() const;
    void refresh(machine::Machine& machine, machine::Ticks t);
    machine::Ticks next_refresh(machine::Ticks now, machine::Ticks deadline) const;
    // Lets the browser run for `milliseconds`, or until the page has an event
    // for the run when `until_an_event`.
    void yield(double milliseconds, bool until_an_event);
    void handle_page_events(machine::Machine& machine);
    void note_changed_file(machine::Machine& machine);
    void write_recording_if_asked();

    std::filesystem::path drive_a_;
    std::optional<std::filesystem::path> record_file_;
    std::set<std::string> files_made_;  // drive A's files the session made, which a replay of it has too
    double start_ms_;
    double last_yield_ms_;
    ScriptPlayer player_;
    UnsavedWork work_;
    WindowNotes notes_;
    PageInput input_;
    Session* session_ = nullptr;
    PictureRefresh refresh_;
    KeyWaitWatch key_wait_;
    KeysInFlight keys_in_flight_;
    // The frame the page shows, and the pixels of the area of it that changed last.
    machine::Frame shown_;
    bool anything_shown_ = false;
    std::vector<std::uint8_t> rgba_;
    machine::Ticks now_ = 0;  // the PC's clock
    machine::Ticks next_refresh_check_ = 0;
    // What the page was last told: the note over the picture, and whether work may be lost.
    std::string note_shown_;
    bool told_work_may_be_lost_ = false;
    std::uint64_t told_pad_readings_ = 0;
};

}  // namespace frontend
