#include "frontend/sdl/window.h"

#include <iostream>

namespace frontend {

int run_window(const Options&, const std::vector<platform::ProgramDefinition>&) {
    std::cerr << "chromatoscribe: no window yet; run it with --headless\n";
    return 2;
}

}  // namespace frontend
