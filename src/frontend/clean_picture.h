#pragma once
// The edit screen's picture as it stands under the cursor and the point
// markers. The adapter has no cursor in its graphics modes, so the program
// draws its shapes into the frame buffer itself, by exclusive-or
// (raster/cursor_drawing.h), and takes them off before every operation with
// erase_all_markers. Here the same erase_all_markers runs on copies: of the
// frame buffer, in a PC of this module's own, and of the program's record.
// The PC that runs the program, and its record, are only read: a run goes
// the same way whether its pictures are looked at or not.

#include "machine/machine.h"
#include "state/editor_state.h"

namespace frontend {

class CleanPicture {
public:
    CleanPicture() : scratch_(still_) {}
    CleanPicture(const CleanPicture&) = delete;
    CleanPicture& operator=(const CleanPicture&) = delete;

    // A memory whose frame buffer is `memory`'s without the shapes that
    // `record` says are on it; it lasts until the next call.
    const machine::Memory& of(const machine::Memory& memory, const chroma::EditorState& record);

private:
    // The shapes are drawn without a pause or a port: the scratch PC's time never moves.
    class StillHost : public machine::Host {
    public:
        machine::Ticks now() const override { return 0; }
        void idle(machine::Machine&, machine::Ticks, const machine::Wait&) override {}
    };

    StillHost still_;
    machine::Machine scratch_;
};

}  // namespace frontend
