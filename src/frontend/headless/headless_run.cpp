#include "frontend/headless/headless_run.h"

#include "frontend/headless/headless_host.h"
#include "frontend/session.h"

namespace frontend {

int run_headless(const Options& options, const std::vector<platform::ProgramDefinition>& programs) {
    std::optional<Script> script = script_for(options);
    if (!script) return 2;
    HeadlessHost host(std::move(*script));
    Session session(host, options, programs);
    host.attach(session);
    std::optional<Timelapse> timelapse;
    if (options.timelapse) host.follow(timelapse.emplace(*options.timelapse, options.timelapse_options));
    return run_to_end(session, [&] {
        if (timelapse) timelapse->write();
    });
}

}  // namespace frontend
