// The fuzz targets' replay in the ordinary builds: every file of the paths
// given runs once, with exactly its bytes; paths that give nothing to run
// are refused before any input runs; an input that stops the process is
// the last one named.

#include "support/replay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_folder.h"

namespace {

namespace fs = std::filesystem;

// Builds small folder trees in a test folder, hands their paths to fuzzing::replay and checks its
// result, its log and the bytes its target was given. The fixture's target records inputs instead
// of working on them, so order and content can be compared afterwards. The test with an aborting
// target calls the replay directly, because the process that runs it has to die.
void write_file(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    // Binary mode keeps the bytes as given, and the temporary stream is closed at the end of the
    // statement, so the file is complete before a replay opens it.
    std::ofstream(file, std::ios::binary) << bytes;
}

class FuzzReplayTest : public ::testing::Test {
protected:
    // Runs the paths, relative to the test's folder, keeping each input's bytes.
    int replay(const std::vector<std::string>& names) {
        std::vector<std::string> paths;
        for (const std::string& name : names) paths.push_back((folder.path() / name).string());
        return fuzzing::replay(
            paths,
            [this](const std::uint8_t* data, std::size_t size) {
                // Pointer and size together keep zero bytes and empty inputs, which a C string
                // would cut short.
                inputs.emplace_back(reinterpret_cast<const char*>(data), size);
                return 0;
            },
            log);
    }

    testing_support::TestFolder folder;
    std::vector<std::string> inputs;
    std::ostringstream log;
};

TEST_F(FuzzReplayTest, RunsEveryFileNamedAndEveryFileBelowEachFolderOnceInTheOrderOfTheirPaths) {
    write_file(folder.path() / "corpus" / "b", "second");
    write_file(folder.path() / "corpus" / "a", "");
    write_file(folder.path() / "corpus" / "c" / "deeper", "third");
    // The length of 6 keeps the final zero byte; the literal alone would give 5 characters.
    write_file(folder.path() / "one", std::string("named\0", 6));
    EXPECT_EQ(replay({"one", "corpus"}), fuzzing::REPLAY_ALL_RAN);
    EXPECT_EQ(inputs, (std::vector<std::string>{std::string("named\0", 6), "", "second", "third"}));
    EXPECT_NE(log.str().find("4 inputs ran"), std::string::npos) << log.str();
}

TEST_F(FuzzReplayTest, PathsThatGiveNothingToRunAreRefusedByNameBeforeAnyInputRuns) {
    write_file(folder.path() / "corpus" / "a", "input");
    // A folder that holds only another folder still counts as empty, since only files are inputs.
    fs::create_directories(folder.path() / "empty" / "below");
    struct Case {
        std::vector<std::string> paths;
        std::string said;
    };
    const Case cases[] = {
        {{}, "usage: fuzz_TARGET FILE_OR_FOLDER..."},
        {{"corpus", "missing"}, "missing: no such file or folder"},
        {{"corpus", "empty"}, "empty: a folder with no input in it"},
    };
    for (const Case& c : cases) {
        // The cases share one fixture, so inputs and log must start empty each time.
        inputs.clear();
        log.str("");
        EXPECT_EQ(replay(c.paths), fuzzing::REPLAY_REFUSED) << c.said;
        EXPECT_TRUE(inputs.empty()) << c.said;
        EXPECT_NE(log.str().find(c.said), std::string::npos) << log.str();
    }
}

TEST_F(FuzzReplayTest, AnInputThatStopsTheProcessIsTheLastOneNamed) {
    write_file(folder.path() / "corpus" / "a-passes", "fine");
    write_file(folder.path() / "corpus" / "b-fails", "fault");
    write_file(folder.path() / "corpus" / "c-never-runs", "fine");
    const std::vector<std::string> paths{(folder.path() / "corpus").string()};
    const fuzzing::FuzzTarget faulting = [](const std::uint8_t* data, std::size_t size) {
        if (std::string(reinterpret_cast<const char*>(data), size) == "fault") std::abort();
        return 0;
    };
    // The death test matches what the dying process wrote to stderr, so the log goes to std::cerr
    // here. The closing $ fails the match if c-never-runs were named too.
    EXPECT_DEATH(fuzzing::replay(paths, faulting, std::cerr), "Running: [^\n]*/a-passes\nRunning: [^\n]*/b-fails\n$");
}

}  // namespace
