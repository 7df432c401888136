/*
 * Builds the virtual PC, constructs the editor's record inside its memory and ties both into one
 * context. The members must be initialised in their declared order, as the PC needs the host and
 * the record needs the PC. The spans handed out are views of that same memory, so writes through
 * them reach the program.
 */
#include "support/program_fixture.h"

#include <utility>

#include "platform/memory.h"

namespace testing_support {

namespace {
constexpr std::size_t PICTURE_BYTES = 0x4000;
constexpr platform::FarPtr STATE_ADDRESS{ProgramFixture::STATE_SEGMENT, 0};

chroma::EditorState& place_state(platform::Pc pc) {
    return platform::memory::construct_at<chroma::EditorState>(pc, STATE_ADDRESS);
}
}  // namespace

ProgramFixture::ProgramFixture(machine::DosConfig dos_config)
    : pc_(host_, std::move(dos_config)),
      context_{platform::Pc(pc_.machine()), place_state(platform::Pc(pc_.machine())), STATE_ADDRESS} {
    // The areas touch without overlapping: the undo copy runs from 0x30000 for 0x4000 bytes, up to
    // 0x34000, where the form buffer starts.
    state().undo_copy_segment = UNDO_COPY_SEGMENT;
    state().form_buffer_segment = FORM_BUFFER_SEGMENT;
}

std::span<std::uint8_t> ProgramFixture::picture_screen() {
    return machine().memory().span(machine::FarAddr{machine::FRAME_BUFFER_SEGMENT, 0}, PICTURE_BYTES);
}

std::span<std::uint8_t> ProgramFixture::undo_copy() {
    return machine().memory().span(machine::FarAddr{UNDO_COPY_SEGMENT, 0}, PICTURE_BYTES);
}

std::span<std::uint8_t> ProgramFixture::form_buffer() {
    return machine().memory().span(machine::FarAddr{FORM_BUFFER_SEGMENT, 0}, PICTURE_BYTES);
}

}  // namespace testing_support
