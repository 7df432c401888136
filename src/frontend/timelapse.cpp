#include "frontend/timelapse.h"

#include <stdexcept>
#include <string_view>

#include "frontend/editor_record.h"
#include "machine/display/snapshots.h"

namespace frontend {

namespace {

using machine::Frame;

// The edit screen is up: the editor's graphics screen, not a grid of cells.
bool on_edit_screen(const chroma::EditorState& record, const machine::Cga& cga) {
    return record.edit_screen_active != chroma::FLAG_OFF && record.grid_edit_active == chroma::FLAG_OFF &&
           (cga.mode() & machine::cga_mode::GRAPHICS) != 0;
}

// The canvas: the frame itself, or N x 320 x 240 of it.
ScaledPicture empty_canvas(const TimelapseOptions& options) {
    if (options.scale == TimelapseOptions::EXACT) return {Frame::WIDTH, Frame::HEIGHT, {}};
    return {options.scale * 320, options.scale * 240, {}};
}

std::unique_ptr<machine::AnimationWriter> writer_for(const TimelapseOptions& options, const ScaledPicture& canvas) {
    const machine::FrameDelay delay{1, static_cast<std::uint16_t>(options.fps)};
    return options.format == TimelapseOptions::Format::gif ? machine::gif_writer(canvas.width, canvas.height, delay)
                                                           : machine::apng_writer(canvas.width, canvas.height, delay);
}

machine::AnimationCanvas view_of(const ScaledPicture& picture) { return {picture.width, picture.height, picture.pixels}; }

machine::CanvasArea canvas_area(Area area) {
    return {area.columns.first, area.rows.first, area.columns.size(), area.rows.size()};
}

}  // namespace

Timelapse::Timelapse(std::filesystem::path file, const TimelapseOptions& options)
    : file_(std::move(file)),
      options_(options),
      frame_time_(machine::TIMER_HZ / options.fps),
      filter_(options.scale == TimelapseOptions::EXACT ? PictureFilter::nearest : PictureFilter::sharp),
      canvas_(empty_canvas(options)),
      writer_(writer_for(options, canvas_)) {}

// An encoder that fails (out of memory) ends the time-lapse, not the run:
// write() reports it.
void Timelapse::at_rest(machine::VirtualPc& pc, machine::Ticks now) {
    if (failure_) return;
    try {
        look_at(pc, now);
    } catch (const std::exception& e) {
        failure_ = e.what();
    }
}

void Timelapse::look_at(machine::VirtualPc& pc, machine::Ticks now) {
    machine::Machine& m = pc.machine();
    const chroma::EditorState* record = record_in_control(pc);
    const bool editing = record != nullptr && on_edit_screen(*record, m.cga());
    if (editing || options_.screens) {
        const machine::Memory& shown = editing ? clean_.of(m.memory(), *record) : m.memory();
        if (seen_anew(shown, m.cga(), editing)) consider({machine::render_frame(shown, m.cga()), m.cga().mode(), !editing});
    }
    if (waiting_ && (frames_ == 0 || now - last_taken_at_ >= frame_time_)) take(now);
}

// The frame buffer shown and the adapter's registers: the same as at the
// last look, the same picture. (The edit loop's every pass moves the cursor
// or the record's counters, not the clean picture: this keeps those passes
// from rendering a frame.)
bool Timelapse::seen_anew(const machine::Memory& memory, const machine::Cga& cga, bool editing) {
    std::vector<std::uint8_t>& source = looking_;
    const auto frame_buffer = memory.frame_buffer();
    source.assign(frame_buffer.begin(), frame_buffer.end());
    source.push_back(cga.mode());
    source.push_back(cga.colour());
    for (std::uint8_t reg = 0; reg < 18; ++reg) source.push_back(cga.crtc(reg));
    source.push_back(editing);
    if (source == source_) return false;
    source_.swap(source);
    return true;
}

void Timelapse::consider(Shown shown) {
    const bool anything_shown = waiting_ || frames_ > 0;
    const Shown& latest = waiting_ ? *waiting_ : last_;
    if (anything_shown && shown.frame.pixels == latest.frame.pixels) return;
    // Time alone changed this screen: not a frame of its own.
    if (anything_shown && shown.changes_by_itself && !input_since_frame_ && shown.mode == latest.mode) return;
    waiting_ = std::move(shown);
}

void Timelapse::take(machine::Ticks now) {
    const Frame& frame = waiting_->frame;
    if (frames_ == 0) {
        canvas_ = scale_frame(frame, canvas_.width, canvas_.height, filter_);
        writer_->add_frame(view_of(canvas_), {0, 0, canvas_.width, canvas_.height});
    } else {
        const Area rewritten = rescale_area(frame, area_that_differs(last_.frame, frame), filter_, canvas_);
        writer_->add_frame(view_of(canvas_), canvas_area(rewritten));
    }
    last_ = std::move(*waiting_);
    waiting_.reset();
    last_taken_at_ = now;
    input_since_frame_ = false;
    ++frames_;
}

void Timelapse::write() {
    if (failure_) throw std::runtime_error("cannot write '" + file_.string() + "': " + *failure_);
    if (waiting_) take(last_taken_at_ + frame_time_);
    if (frames_ == 0)
        throw std::runtime_error("cannot write '" + file_.string() + "': the time-lapse has no frame, for the edit screen never " +
                                 (options_.screens ? "showed and no other screen either" : "showed (--timelapse-screens takes the other screens too)"));
    const std::vector<std::uint8_t> bytes = writer_->finish(HOLD);
    machine::write_whole_file(file_, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

}  // namespace frontend
