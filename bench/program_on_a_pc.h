#pragma once
// The editor's record on a virtual PC of its own, for benchmarks that run the
// program's drawing code on the adapter's frame buffer.

#include <algorithm>
#include <cstdint>

#include "control/context.h"
#include "frontend/headless/headless_host.h"
#include "machine/pc.h"
#include "platform/memory.h"
#include "state/editor_state.h"

namespace bench_support {

class ProgramOnAPc {
public:
    ProgramOnAPc()
        : host_({}), pc_(host_, {}), ctx_{platform::Pc(pc_.machine()), place_state(platform::Pc(pc_.machine())), STATE_ADDRESS} {
        ctx_.state.current_colour = 1;
    }

    chroma::Context& context() { return ctx_; }
    void clear_picture() {
        auto screen = pc_.machine().memory().frame_buffer();
        std::fill(screen.begin(), screen.end(), std::uint8_t{0});
    }
    std::uint8_t first_byte() { return pc_.machine().memory().frame_buffer()[0]; }

private:
    // Free conventional memory, away from the vectors, the BIOS data and DOS.
    static constexpr platform::FarPtr STATE_ADDRESS{0x2000, 0};
    static chroma::EditorState& place_state(platform::Pc pc) {
        return platform::memory::construct_at<chroma::EditorState>(pc, STATE_ADDRESS);
    }

    frontend::HeadlessHost host_;
    machine::VirtualPc pc_;
    chroma::Context ctx_;
};

}  // namespace bench_support
