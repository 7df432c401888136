#pragma once
// --timelapse: the making of the picture as an animation. Whenever the
// machine comes to rest (the program pauses, or waits for a key) the
// time-lapse looks at what it shows: on the edit screen the picture without
// its cursor and point markers (clean_picture.h), in the adapter's colours of
// that moment; with --timelapse-screens also the menu, the dialogs and every
// other screen, as the adapter shows them. A frame is taken when that has
// changed since the last frame, so the time in which nothing changes is left
// out. Every frame stands for 1/fps of a second, and the changes that come
// sooner after a frame than that are taken together in the next one; the
// last frame stands for two seconds. A screen other than the edit screen
// also changes as mere time passes (the menu's clock, DEMO's columns): it
// gives a frame when it comes up and when it has changed after input, not
// for the time that passes over it.
//
// The frames are scaled as the window scales its picture (picture_scaling.h),
// to N x 320 x 240 through the sharp filter, or taken as the 640 x 200 frame
// itself, and written as an animated GIF or PNG (machine/display/animation.h)
// when the run ends, as every file the host writes is written.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frontend/clean_picture.h"
#include "frontend/options.h"
#include "frontend/picture_scaling.h"
#include "machine/display/animation.h"
#include "machine/display/cga_renderer.h"
#include "machine/pc.h"

namespace frontend {

class Timelapse {
public:
    Timelapse(std::filesystem::path file, const TimelapseOptions& options);

    // Input reached the PC: what a screen shows next is the user's doing, not time's.
    void input_arrived() { input_since_frame_ = true; }
    // The machine has come to rest at `now`: a frame if what it shows has changed.
    void at_rest(machine::VirtualPc& pc, machine::Ticks now);

    std::size_t frames() const { return frames_; }
    // Takes the change still waiting, then writes the file; throws
    // std::runtime_error naming it when it has no frame or cannot be written.
    void write();

    // The last frame's time on the screen.
    static constexpr machine::FrameDelay HOLD{2, 1};

private:
    // What the machine showed at a rest: the frame, the adapter's mode, and
    // whether it is a screen that time changes.
    struct Shown {
        machine::Frame frame;
        std::uint8_t mode = 0;
        bool changes_by_itself = false;
    };

    void look_at(machine::VirtualPc& pc, machine::Ticks now);
    bool seen_anew(const machine::Memory& memory, const machine::Cga& cga, bool editing);
    void consider(Shown shown);
    void take(machine::Ticks now);

    std::filesystem::path file_;
    TimelapseOptions options_;
    machine::Ticks frame_time_;
    PictureFilter filter_;
    ScaledPicture canvas_;
    std::unique_ptr<machine::AnimationWriter> writer_;
    CleanPicture clean_;

    std::vector<std::uint8_t> source_;   // what the last look was made from
    std::vector<std::uint8_t> looking_;  // what this one is made from
    std::optional<Shown> waiting_;      // a change not taken yet
    Shown last_;                        // the last frame taken
    machine::Ticks last_taken_at_ = 0;
    std::size_t frames_ = 0;
    bool input_since_frame_ = false;
    std::optional<std::string> failure_;  // what stopped the frames
};

}  // namespace frontend
