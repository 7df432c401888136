#pragma once
// The file an F12 screenshot or a Shift+F12 recording goes to:
// chromatoscribe-YYYYMMDD-HHMMSS.png (or .script) in the folder, with -2, -3
// ... added when that name is taken, so that no earlier file is overwritten.

#include <ctime>
#include <filesystem>
#include <string>

namespace frontend {

std::filesystem::path free_screenshot_path(const std::filesystem::path& folder, const std::tm& local_time,
                                           const std::string& extension = ".png");

}  // namespace frontend
