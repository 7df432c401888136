#include "frontend/headless/headless_run.h"

#include <exception>
#include <iostream>

#include "frontend/headless/headless_host.h"
#include "frontend/session.h"

namespace frontend {

int run_headless(const Options& options, const std::vector<platform::ProgramDefinition>& programs) {
    Script script;
    try {
        if (options.script) script = load_script(*options.script);
    } catch (const ScriptError& e) {
        std::cerr << "chromatoscribe: " << e.what() << '\n';
        return 2;
    }
    HeadlessHost host(std::move(script));
    Session session(host, options, programs);
    host.attach(session);
    RunOutcome outcome = session.run();
    try {
        session.write_final_snapshots();
    } catch (const std::exception& e) {
        std::cerr << "chromatoscribe: " << e.what() << '\n';
        return 1;
    }
    if (outcome.status() != 0) std::cerr << "chromatoscribe: " << outcome.detail << '\n';
    return outcome.status();
}

}  // namespace frontend
