#include "raster/video_mode.h"

#include <stdexcept>

#include "platform/bios_video.h"
#include "platform/memory.h"
#include "raster/pen_record.h"
#include "state/shared_types.h"

namespace chroma {

namespace {
platform::FarPtr picture_screen();
platform::FarPtr undo_copy(const EditorState& s);
platform::FarPtr form_buffer(const EditorState& s);
}  // namespace

void set_video_mode(Context& ctx) {
    const EditorState& s = ctx.state;
    if (s.palette == PALETTE_TWO_COLOUR) {
        // The BIOS's own colours for this mode stand: lit pixels white.
        platform::bios_video::set_mode(ctx.pc, platform::bios_video::MODE_640X200_TWO_COLOURS);
        return;
    }
    platform::bios_video::set_mode(ctx.pc, platform::bios_video::MODE_320X200_FOUR_COLOURS);
    select_background(ctx);
    platform::bios_video::set_palette(ctx.pc, s.palette);
}

void select_background(Context& ctx) {
    platform::bios_video::set_background(ctx.pc, static_cast<std::uint8_t>(ctx.state.background | INTENSE_FOREGROUND));
}

void save_undo_copy(Context& ctx) {
    if (ctx.state.form_shown != FLAG_OFF) return;
    platform::memory::move(ctx.pc, undo_copy(ctx.state), picture_screen(), PICTURE_SCREEN_BYTES);
    copy_pen(ctx, PEN_UNDO, PEN_LIVE);
}

void keep_picture_in_undo_copy(Context& ctx) {
    platform::memory::move(ctx.pc, undo_copy(ctx.state), picture_screen(), PICTURE_SCREEN_BYTES);
}

void put_back_kept_picture(Context& ctx) {
    platform::memory::move(ctx.pc, picture_screen(), undo_copy(ctx.state), PICTURE_SCREEN_BYTES);
}

void restore_undo_copy(Context& ctx) {
    platform::memory::move(ctx.pc, picture_screen(), undo_copy(ctx.state), PICTURE_SCREEN_BYTES);
    copy_pen(ctx, PEN_LIVE, PEN_UNDO);
    locate_pen(ctx, PEN_LIVE);
}

void swap_form_buffer(Context& ctx) {
    const platform::FarPtr form = form_buffer(ctx.state);
    ctx.state.form_shown ^= FLAG_ON;
    platform::memory::exchange(ctx.pc, form, picture_screen(), PICTURE_SCREEN_BYTES);
}

namespace {

platform::FarPtr picture_screen() { return picture_address(0); }

// A zero segment would be the interrupt vector table; start-up always places the undo copy.
platform::FarPtr undo_copy(const EditorState& s) {
    if (s.undo_copy_segment == 0) throw std::logic_error("the undo copy has not been placed in memory");
    return {s.undo_copy_segment, 0};
}

// Started without a form buffer, the segment is 0 and the form operations are refused before they get here.
platform::FarPtr form_buffer(const EditorState& s) {
    if (s.form_buffer_segment == 0) throw std::logic_error("there is no form buffer");
    return {s.form_buffer_segment, 0};
}

}  // namespace

}  // namespace chroma
