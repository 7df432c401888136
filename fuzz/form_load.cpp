// Form Load as the menu runs it once the name is chosen: the input is a
// picture file on drive A, read through DOS's record calls into the form
// buffer. Its background and palette bytes stay in the buffer's gap: the
// settings the editor shows must not change.

#include <cstddef>
#include <cstdint>
#include <span>

#include "files/file_formats.h"
#include "state/editor_state.h"
#include "support/fuzz_pc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzzing::DrivePc drive;
    drive.reset();
    drive.put_file("FUZZ", "BSV", std::span(data, size));
    const chroma::EditorState& s = drive.ctx().state;
    const std::uint8_t background = s.background, palette = s.palette;
    drive.run([&] { chroma::load_form_file(drive.ctx()); });
    if (s.background != background || s.palette != palette) fuzzing::fault("Form Load changed the settings");
    return 0;
}
