#pragma once
// A booted virtual PC with an EditorState placed in its memory, for unit tests
// of the program's modules. The record, the undo copy and the form buffer lie
// in free conventional memory, away from the vectors, the BIOS data and the
// DOS arena's first programs.

#include <cstdint>
#include <span>

#include "machine/pc.h"
#include "control/context.h"
#include "state/editor_state.h"
#include "support/test_host.h"

namespace testing_support {

class ProgramFixture {
public:
    static constexpr std::uint16_t STATE_SEGMENT = 0x2000;
    static constexpr std::uint16_t UNDO_COPY_SEGMENT = 0x3000;
    static constexpr std::uint16_t FORM_BUFFER_SEGMENT = 0x3400;

    // Drives as the DOS configuration maps them; by default none.
    explicit ProgramFixture(machine::DosConfig dos_config = {});
    ProgramFixture(const ProgramFixture&) = delete;
    ProgramFixture& operator=(const ProgramFixture&) = delete;

    TestHost& host() { return host_; }
    machine::Machine& machine() { return pc_.machine(); }
    chroma::Context& context() { return context_; }
    chroma::EditorState& state() { return context_.state; }

    // The 16,384 bytes of each picture area, as the PC's memory holds them.
    std::span<std::uint8_t> picture_screen();
    std::span<std::uint8_t> undo_copy();
    std::span<std::uint8_t> form_buffer();

private:
    TestHost host_;
    machine::VirtualPc pc_;
    chroma::Context context_;
};

}  // namespace testing_support
