#pragma once
// The page's time-lapse of a recording: the recording replayed by the
// headless runner inside the page's own WebAssembly, as
// `chromatoscribe --headless --script FILE --timelapse OUT.png` replays it,
// on a drive A of its own that starts empty and is removed afterwards. The
// page calls it directly, not through the run's queue: it touches nothing of
// a run, and works when no program runs. The page's animations are PNG
// (there is no giflib in the browser).

#include <filesystem>

namespace frontend::web_timelapse {

// The replay's exit status, as the headless runner's (0: the animation is
// written); what went wrong on standard error.
int make_timelapse(const std::filesystem::path& script, const std::filesystem::path& animation);

}  // namespace frontend::web_timelapse
