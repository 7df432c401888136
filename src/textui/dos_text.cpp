/*
 * Copies the text into the work buffer one piece at a time and has DOS print each piece before the
 * next overwrites it.
 */
#include "textui/dos_text.h"

#include "control/memory_layout.h"
#include "control/program_memory.h"
#include "platform/dos.h"
#include "platform/memory.h"

namespace chroma {

void print_through_dos(Context& ctx, std::string_view text) {
    platform::FarPtr buffer = work_buffer_address(ctx);
    // One byte is held back for the '$', without which DOS would print on past the piece.
    constexpr std::size_t PIECE = layout::WORK_BUFFER_BYTES - 1;
    while (!text.empty()) {
        std::string_view piece = text.substr(0, PIECE);
        auto bytes = platform::memory::bytes(ctx.pc, buffer, piece.size() + 1);
        for (std::size_t i = 0; i < piece.size(); ++i) bytes[i] = static_cast<std::uint8_t>(piece[i]);
        bytes[piece.size()] = '$';
        platform::dos::display_string(ctx.pc, buffer);
        text.remove_prefix(piece.size());
    }
}

}  // namespace chroma
