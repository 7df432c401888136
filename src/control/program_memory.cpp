/*
 * Derives the addresses of the program's parts from one segment, that of the data area.
 * context_from_code reads it through the running code's own segment and context_at binds the state
 * record there; the other functions add or subtract the fixed paragraph distances of the layout.
 */
#include "control/program_memory.h"

#include "platform/cpu.h"
#include "platform/memory.h"
#include "control/memory_layout.h"

namespace chroma {

Context context_at(platform::Pc& pc, std::uint16_t data_segment) {
    platform::FarPtr at{data_segment, layout::STATE_OFFSET};
    return Context{pc, platform::memory::object_at<EditorState>(pc, at), at};
}

Context context_from_code(platform::Pc& pc) {
    std::uint16_t code = platform::cpu::code_segment(pc);
    return context_at(pc, platform::memory::read16(pc, {code, layout::DATA_SEGMENT_WORD}));
}

// With the data area at segment 0x160C the prefix is 0x160C - 0x60C = 0x1000, and the code segment
// below is 0x1010.
std::uint16_t program_segment_prefix(const Context& ctx) {
    return static_cast<std::uint16_t>(ctx.state_address.segment - layout::DATA_PARAGRAPH);
}

std::uint16_t program_code_segment(const Context& ctx) {
    return static_cast<std::uint16_t>(program_segment_prefix(ctx) + layout::CODE_PARAGRAPH);
}

platform::FarPtr code_area_address(const Context& ctx, std::uint16_t offset) {
    return {program_code_segment(ctx), offset};
}

static_assert(layout::FONT_OFFSET % 16 == 0 && layout::FONT_OFFSET + FONT_BYTES <= layout::CODE_AREA_BYTES,
              "the font lies whole in the code area, at a paragraph");

Font& font_of(Context& ctx) {
    return platform::memory::object_at<Font>(ctx.pc, code_area_address(ctx, layout::FONT_OFFSET));
}

// Counts from the first character, past the length byte.
platform::FarPtr command_tail_address(const Context& ctx, std::uint16_t i) {
    return {program_segment_prefix(ctx), static_cast<std::uint16_t>(layout::PSP_COMMAND_TAIL + i)};
}

platform::FarPtr work_buffer_address(const Context& ctx) {
    return {ctx.state_address.segment, layout::WORK_BUFFER_OFFSET};
}

}  // namespace chroma
