/*
 * Finds the editor in control by comparing the INT 9 vector with the address each loaded copy's
 * handler would have, then reads the record at a fixed distance from that copy's segment.
 */
#include "frontend/editor_record.h"

#include "control/memory_layout.h"
#include "frontend/session.h"

namespace frontend {

std::optional<std::uint16_t> copy_in_control(machine::VirtualPc& pc) {
    const machine::FarAddr keyboard = pc.machine().vector(9);
    for (const machine::ArenaBlock& block : pc.dos().arena()) {
        const machine::FarAddr editor_handler{static_cast<std::uint16_t>(block.segment + chroma::layout::CODE_PARAGRAPH),
                                              chroma::layout::EDITOR_KEYBOARD_ISR_ENTRY};
        // The name alone is not enough, as several blocks may carry it: the vector tells which
        // copy has the keyboard.
        if (block.program == PROGRAM_NAME && keyboard == editor_handler) return block.segment;
    }
    return std::nullopt;
}

const chroma::EditorState* record_in_control(machine::VirtualPc& pc) {
    const std::optional<std::uint16_t> psp = copy_in_control(pc);
    if (!psp) return nullptr;
    // The segment sum is cut to 16 bits before it becomes a byte address.
    const std::uint32_t at = machine::paragraph_bytes(static_cast<std::uint16_t>(*psp + chroma::layout::DATA_PARAGRAPH)) +
                             chroma::layout::STATE_OFFSET;
    return pc.machine().memory().object_at<chroma::EditorState>(at);
}

}  // namespace frontend
