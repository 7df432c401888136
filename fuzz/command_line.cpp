// The command line as main() reads it: the input is the arguments, each ended
// by a NUL byte. A bad command line is one UsageError; one that parses keeps
// a tail DOS can hold and maps drive A.
//
// The target works in a folder of its own holding the folders and the device
// block files its seeds name, so that a path is looked up there.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "frontend/options.h"
#include "support/fuzz_pc.h"

namespace {

namespace fs = std::filesystem;

struct WorkFolder {
    fs::path path = fs::temp_directory_path() / ("chroma-fuzz-cli-" + std::to_string(::getpid()));
    WorkFolder() {
        fs::remove_all(path);
        fs::create_directories(path / "pictures");
        fs::create_directories(path / "b");
        std::ofstream(path / "pad.cfg", std::ios::binary) << std::string(frontend::DEVICE_BLOCK_BYTES, '\x02');
        std::ofstream(path / "short.cfg", std::ios::binary) << "\x01";
        fs::current_path(path);
    }
    ~WorkFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static WorkFolder folder;
    std::vector<std::string> arguments;
    std::string argument;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            arguments.push_back(argument);
            argument.clear();
        } else {
            argument += static_cast<char>(data[i]);
        }
    }
    if (!argument.empty()) arguments.push_back(argument);
    try {
        const frontend::Options options = frontend::parse_command_line(arguments);
        if (options.tail.size() > frontend::MAX_TAIL) fuzzing::fault("a tail longer than DOS keeps");
        if (!options.drives[0]) fuzzing::fault("drive A is not mapped");
        if (options.memory_kb < 64 || options.memory_kb > 640) fuzzing::fault("memory out of range");
    } catch (const frontend::UsageError&) {
    }
    return 0;
}
