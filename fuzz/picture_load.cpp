// Load Picture as the menu runs it once the name is chosen: the input is a
// picture file on drive A, opened and read through DOS's record calls onto the
// screen, its background and palette taken from the image's gap bytes; then
// the graphics mode is set with them, as the edit screen sets it.

#include <cstddef>
#include <cstdint>
#include <span>

#include "files/file_formats.h"
#include "raster/video_mode.h"
#include "state/editor_state.h"
#include "support/fuzz_pc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzzing::DrivePc drive;
    drive.reset();
    drive.put_file("FUZZ", "BSV", std::span(data, size));
    drive.run([&] { chroma::load_picture_file(drive.ctx()); });
    const chroma::EditorState& s = drive.ctx().state;
    if (s.background >= chroma::BACKGROUND_COUNT)
        fuzzing::fault("a background the adapter does not have");
    if (s.palette >= chroma::PALETTE_COUNT) fuzzing::fault("a palette the program does not have");
    drive.run([&] { chroma::set_video_mode(drive.ctx()); });
    return 0;
}
