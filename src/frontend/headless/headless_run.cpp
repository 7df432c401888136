/*
 * Loads the script, then ties host, session and time-lapse together before the run starts; the
 * time-lapse is written by the function handed to run_to_end.
 */
#include "frontend/headless/headless_run.h"

#include "frontend/headless/headless_host.h"
#include "frontend/session.h"

namespace frontend {

int run_headless(const Options& options, const std::vector<platform::ProgramDefinition>& programs) {
    // A copy, because loading the script may change the options and the caller's are const.
    Options with_setup = options;
    std::optional<Script> script = script_for(with_setup);
    if (!script) return 2;
    return run_headless(with_setup, std::move(*script), programs);
}

int run_headless(const Options& options, Script script, const std::vector<platform::ProgramDefinition>& programs) {
    HeadlessHost host(std::move(script));
    Session session(host, options, programs);
    host.attach(session);
    // Declared outside the `if` because the host keeps a pointer to it throughout the run.
    std::optional<Timelapse> timelapse;
    if (options.timelapse) host.follow(timelapse.emplace(*options.timelapse, options.timelapse_options));
    return run_to_end(session, [&] {
        if (timelapse) timelapse->write();
    });
}

}  // namespace frontend
