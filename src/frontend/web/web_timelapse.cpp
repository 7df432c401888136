/*
 * Replays a recorded script through the headless runner to write an animation. The replay gets a
 * scratch directory as drive A, emptied before the run and removed after it, and the options are
 * built by parsing the same arguments a command line would give. The outcome comes back as an exit
 * status.
 */
#include "frontend/web/web_timelapse.h"

#include <emscripten.h>

#include <exception>
#include <optional>
#include <iostream>
#include <string>
#include <system_error>

#include "frontend/headless/headless_run.h"
#include "frontend/options.h"
#include "frontend/programs.h"
#include "frontend/session.h"

namespace frontend::web_timelapse {

int make_timelapse(const std::filesystem::path& script, const std::filesystem::path& animation) {
    // The drive sits beside the animation: /out/a.png gives /out/a-drive-a. Whatever already has
    // that name is deleted.
    const std::filesystem::path drive = animation.parent_path() / (animation.stem().string() + "-drive-a");
    std::error_code ignored;
    std::filesystem::remove_all(drive, ignored);
    int status = 1;
    try {
        std::filesystem::create_directories(drive);
        Options options = parse_command_line(
            {"--headless", "--script", script.string(), "--timelapse", animation.string(), "--drive", "A=" + drive.string()});
        // As the command line runs it: the script's setup lines (the device
        // among them) decide the program's device block.
        std::optional<Script> loaded = script_for(options);
        // No script gives 2; an exception leaves the 1 set above.
        status = loaded ? run_headless(options, std::move(*loaded), programs_for(options)) : 2;
    } catch (const std::exception& e) {
        std::cerr << "chromatoscribe: no time-lapse of " << script.string() << ": " << e.what() << '\n';
    }
    // Placed after the catch so that a failed replay's drive goes too.
    std::filesystem::remove_all(drive, ignored);
    return status;
}

}  // namespace frontend::web_timelapse

// The page's way in (page/recording.js).
extern "C" EMSCRIPTEN_KEEPALIVE int chroma_make_timelapse(const char* script, const char* animation) {
    return frontend::web_timelapse::make_timelapse(script, animation);
}
