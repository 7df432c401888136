/*
 * Builds a path from the given time and counts up from 2 until no file has that name; the file
 * itself is not created here.
 */
#include "frontend/sdl/screenshot_name.h"

#include <cstdio>
#include <string>

namespace frontend {

std::filesystem::path free_screenshot_path(const std::filesystem::path& folder, const std::tm& local_time,
                                           const std::string& extension) {
    // The stamp takes 15 characters, as in 20240131-235959.
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local_time);
    std::string stem = std::string("chromatoscribe-") + stamp;
    std::filesystem::path path = folder / (stem + extension);
    for (int n = 2; std::filesystem::exists(path); ++n) path = folder / (stem + "-" + std::to_string(n) + extension);
    return path;
}

}  // namespace frontend
