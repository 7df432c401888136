#include "support/replay.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

namespace fuzzing {

namespace fs = std::filesystem;

namespace {

// The files of one path; none when it names no file and no folder that holds one.
std::vector<fs::path> inputs_of(const fs::path& path, std::ostream& log) {
    std::error_code ec;
    if (fs::is_regular_file(path, ec)) return {path};
    if (!fs::is_directory(path, ec)) {
        log << "fuzz replay: " << path.string() << ": no such file or folder\n";
        return {};
    }
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(path, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file(ec)) files.push_back(it->path());
    if (ec) {
        log << "fuzz replay: " << path.string() << ": " << ec.message() << "\n";
        return {};
    }
    if (files.empty()) log << "fuzz replay: " << path.string() << ": a folder with no input in it\n";
    std::ranges::sort(files);
    return files;
}

// As libFuzzer's buffer, it holds the input and nothing more: a read past
// its end is a report of the sanitizers, not a read of the next bytes.
struct Input {
    fs::path file;
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t size = 0;
};

std::optional<Input> read_input(const fs::path& file) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    const std::streamoff end = in.tellg();
    if (end < 0) return std::nullopt;
    Input input{file, std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(end)), static_cast<std::size_t>(end)};
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(input.bytes.get()), end)) return std::nullopt;
    return input;
}

}  // namespace

int replay(const std::vector<std::string>& paths, const FuzzTarget& target, std::ostream& log) {
    if (paths.empty()) {
        log << "usage: fuzz_TARGET FILE_OR_FOLDER...\n";
        return REPLAY_REFUSED;
    }
    // All read before the first runs: a target may change the working folder
    // (the command line's works in a folder of its own).
    std::vector<Input> inputs;
    for (const std::string& path : paths) {
        const std::vector<fs::path> files = inputs_of(fs::absolute(path), log);
        if (files.empty()) return REPLAY_REFUSED;
        for (const fs::path& file : files) {
            std::optional<Input> input = read_input(file);
            if (!input) {
                log << "fuzz replay: " << file.string() << ": cannot be read\n";
                return REPLAY_REFUSED;
            }
            inputs.push_back(std::move(*input));
        }
    }
    for (const Input& input : inputs) {
        log << "Running: " << input.file.string() << std::endl;
        target(input.bytes.get(), input.size);
    }
    log << "fuzz replay: " << inputs.size() << " inputs ran\n";
    return REPLAY_ALL_RAN;
}

}  // namespace fuzzing
