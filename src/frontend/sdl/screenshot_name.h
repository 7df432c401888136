#pragma once
// The file an F12 screenshot goes to: chromatoscribe-YYYYMMDD-HHMMSS.png in
// the folder, with -2, -3 ... added when that name is taken, so that no
// earlier screenshot is overwritten.

#include <ctime>
#include <filesystem>

namespace frontend {

std::filesystem::path free_screenshot_path(const std::filesystem::path& folder, const std::tm& local_time);

}  // namespace frontend
