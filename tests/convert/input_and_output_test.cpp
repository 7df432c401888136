// What the converter takes in and how its output reaches the disk. IN is
// looked at before a byte of it is read: a folder, a device, a pipe, a file
// larger than its kind (a 5 GB sparse picture, /dev/zero, a FIFO nobody
// writes to) is refused at once with one line and status 2. OUT is written
// by the one rule for files: it keeps the bits of the file it replaces, and
// a temporary that a killed run left is removed by the next run into its
// folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "convert_files.h"
#include "support/host_command.h"
#include "support/test_folder.h"

namespace {

using namespace convert_test;
using testing_support::run_command;

class ConverterFiles : public ::testing::Test {
protected:
    ConverterFiles() { write_bytes(at("PIC.BSV"), picture_file(picture_image(sample_code), 1, 0)); }
    std::string at(const std::string& name) const { return (folder.path() / name).string(); }
    std::set<std::string> names() const {
        std::set<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder.path())) found.insert(entry.path().filename().string());
        return found;
    }
    // The program, ended should it wait for ever.
    testing_support::CommandOutcome convert_file(const std::vector<std::string>& arguments) {
        std::vector<std::string> command{CONVERT_BINARY};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return run_command(command, {}, std::chrono::seconds(60));
    }
    testing_support::TestFolder folder;
};

struct Refused {
    std::string what;
    std::string input;   // a name in the folder, or a path of the host's
    std::function<void(const std::string& path)> make;  // none: the host's own
    std::string said;
};

TEST_F(ConverterFiles, AnInputThatIsNoRegularFileOrLargerThanItsKindIsRefusedBeforeItIsRead) {
    const std::vector<Refused> cases = {
        {"a 5 GB sparse picture", "HUGE.BSV",
         [](const std::string& p) {
             std::ofstream(p).close();
             fs::resize_file(p, 5'000'000'000ull);
         },
         "5,000,000,000 bytes"},
        {"a device that never ends", "/dev/zero", nullptr, "not a regular file"},
        {"a FIFO nobody writes to", "WAITING.BSV", [](const std::string& p) { ::mkfifo(p.c_str(), 0600); }, "not a regular file"},
        {"a folder", "FOLDER.BSV", [](const std::string& p) { fs::create_directory(p); }, "a folder"},
        {"a picture a byte longer than the largest", "LONG.BSV",
         [](const std::string& p) { write_bytes(p, Bytes(16'513, 0xFD)); }, "more than a .BSV file holds (at most 16,512 bytes)"},
        {"a pattern longer than a record", "LONG.PAT", [](const std::string& p) { write_bytes(p, Bytes(129, 1)); },
         "at most 128 bytes"},
        {"a PNG larger than the converter takes", "huge.png",
         [](const std::string& p) {
             write_bytes(p, Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});
             fs::resize_file(p, (64ull << 20) + 1);
         },
         "more than any file the converter takes"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string input = c.make ? at(c.input) : c.input;
        if (c.make) c.make(input);
        const std::set<std::string> before = names();

        const auto run = convert_file({input, at("out.png")});

        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
        EXPECT_NE(run.errors.find(c.said), std::string::npos) << run.errors;
        EXPECT_EQ(names(), before) << "nothing written";
    }
}

TEST_F(ConverterFiles, AnOutputWrittenOverAFileKeepsItsPermissionBits) {
    for (const unsigned bits : {0600u, 0640u, 0644u}) {
        SCOPED_TRACE(bits);
        write_bytes(at("out.png"), Bytes{1, 2, 3});
        fs::permissions(at("out.png"), static_cast<fs::perms>(bits));

        ASSERT_EQ(convert_file({at("PIC.BSV"), at("out.png")}).status, 0);

        struct stat status {};
        ::lstat(at("out.png").c_str(), &status);
        EXPECT_EQ(status.st_mode & 07777, bits);
        EXPECT_GT(status.st_size, 3);
        EXPECT_EQ(names(), (std::set<std::string>{"PIC.BSV", "out.png"}));
    }
}

// Killed once its output is whole but before it is renamed, at the flush of
// the output (strace, which also finds that flush): the temporary is left,
// and goes with the next run into the folder. Skipped without strace.
TEST_F(ConverterFiles, AKilledRunsTemporaryGoesWithTheNextRunIntoItsFolder) {
    if (!testing_support::command_exists("strace")) GTEST_SKIP() << "strace is not installed (tools/install-deps installs it)";
    const std::string trace = at("trace.txt");
    const std::vector<std::string> traced{testing_support::sanitizer_options_for_a_traced_run()};
    ASSERT_EQ(
        run_command({"strace", "-f", "-y", "-o", trace, "-e", "trace=fsync", CONVERT_BINARY, at("PIC.BSV"), at("out.png")}, traced).status,
        0);
    std::ifstream flushes(trace);
    int output_flush = 0;
    for (std::string line; std::getline(flushes, line) && line.find("/.out.png.") == std::string::npos;) ++output_flush;
    fs::remove(trace);
    fs::remove(at("out.png"));

    const auto killed = run_command({"strace", "-f", "-o", "/dev/null", "-e", "trace=fsync", "-e",
                                     "inject=fsync:signal=KILL:when=" + std::to_string(output_flush + 1), CONVERT_BINARY,
                                     at("PIC.BSV"), at("out.png")},
                                    traced);
    if (killed.status != 128 + SIGKILL) GTEST_SKIP() << "strace could not kill the converter: " << killed.errors;
    ASSERT_EQ(names().size(), 2u) << "PIC.BSV and the killed run's temporary";
    ASSERT_FALSE(names().contains("out.png"));

    ASSERT_EQ(convert_file({at("PIC.BSV"), at("other.png")}).status, 0);

    EXPECT_EQ(names(), (std::set<std::string>{"PIC.BSV", "other.png"}));
}

}  // namespace
