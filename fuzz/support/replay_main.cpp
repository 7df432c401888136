// The fuzz targets' main where libFuzzer does not provide one (the ordinary
// and the sanitizer builds): `fuzz_TARGET FILE_OR_FOLDER...` runs the target
// once on each file, as libFuzzer's standalone driver does. A target's
// LLVMFuzzerInitialize, where it has one, runs first, with the command line.

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "support/replay.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

int main(int argc, char** argv) {
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    const std::vector<std::string> paths(argv + 1, argv + argc);
    return fuzzing::replay(paths, LLVMFuzzerTestOneInput, std::cerr);
}
