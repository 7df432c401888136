#pragma once
// Runs a fuzz target on inputs kept as files, as libFuzzer's standalone
// driver does, without libFuzzer: in every build, with any compiler, so that
// the ordinary and the sanitizer builds check every input a corpus keeps.
// Each file is one input, its bytes in a buffer of exactly its length (a
// read past the end is a sanitizer's report); its name is written before it
// runs, so that whatever stops the process names the input that did.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace fuzzing {

using FuzzTarget = std::function<int(const std::uint8_t* data, std::size_t size)>;

// The exit status of a replay: every input ran, or the paths were refused.
inline constexpr int REPLAY_ALL_RAN = 0;
inline constexpr int REPLAY_REFUSED = 2;

// Every file named, and every file anywhere below each folder named, one
// input each: the paths in the order given, a folder's files in the order of
// their paths. A path that names nothing, a folder that holds no file, a file
// that cannot be read or no path at all runs no input and says so on `log`.
int replay(const std::vector<std::string>& paths, const FuzzTarget& target, std::ostream& log);

}  // namespace fuzzing
