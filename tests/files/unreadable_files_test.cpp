// A file the user may not read (mode 000): the program, run by an ordinary
// user, refuses to load it with " File is NOT on the disk." and nothing on
// the screen changes, whichever kind of file it is; a save under its name is
// refused and the file kept. The superuser reads every file, so when the
// tests run as root the program runs as nobody (setpriv), in folders that
// user may read and write; without setpriv these tests are skipped.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "support/host_command.h"
#include "support/scripted_program.h"
#include "support/test_folder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::from_the_menu;
using testing_support::io_with_new_name;
using Bytes = std::vector<std::uint8_t>;

constexpr const char* NOBODY = "65534";  // the unprivileged user and group of Debian
const std::string NOT_ON_THE_DISK = "Trouble -  File is NOT on the disk.";
const std::string NOT_CREATED = "Trouble -  The Disk Directory is Full.";

Bytes counting(std::size_t size, std::uint8_t seed) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 13);
    return bytes;
}

// A picture file: the BSAVE header, then an image whose settings bytes are in range.
Bytes picture(std::uint8_t seed) {
    Bytes bytes{0xFD, 0x00, 0xB8, 0x00, 0x00, 0x40, 0x3F};
    Bytes image = counting(16'192, seed);
    image[0x1F40] = 1;
    image[0x1F41] = 0;
    bytes.insert(bytes.end(), image.begin(), image.end());
    bytes.resize(16'256, 0);
    return bytes;
}

struct Load {
    const char* what;
    const char* file;
    Bytes bytes;  // what it would load if it could be read
    std::string choices;
};

const std::vector<Load> LOADS = {
    {"Load Picture", "SECRET.BSV", picture(7), "type l"},
    {"Form Load", "SECRET.BSV", picture(7), "type /"},
    {"Pattern Load", "SECRET.PAT", Bytes(128, 3), "type p\ntype l\nkey F8"},
    {"Font Load", "SECRET.FNT", counting(5'888, 5), "type f"},
    {"Block Load", "SECRET.BLK", Bytes{0x09, 0x00, 0x09, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}, "type b\ntype l"},
};

class UnreadableFiles : public ::testing::Test {
protected:
    UnreadableFiles() : folder(scratch.path() / "a"), state(scratch.path() / "state"), out(scratch.path() / "out") {
        for (const fs::path& f : {folder, state, out}) {
            fs::create_directories(f);
            fs::permissions(f, fs::perms::all);
        }
        write("A.BSV", picture(1));
    }

    void write(const std::string& name, const Bytes& bytes) {
        std::ofstream(folder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    Bytes read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Why the program cannot be run as a user who may not read a file, if it cannot.
    static std::optional<std::string> cannot_drop_privileges() {
        if (::geteuid() == 0 && !testing_support::command_exists("setpriv"))
            return "running as root, and setpriv (util-linux), which runs the program as nobody, is not installed";
        return std::nullopt;
    }
    // The program, as nobody when the tests are root, from `keys`; the screen
    // at its end is out/end.bin, and the text page where the keys ask for it.
    void run(const std::string& name, const std::string& keys) {
        const fs::path script = out / (name + ".script");
        std::ofstream(script) << keys;
        fs::permissions(script, fs::perms::all);
        std::vector<std::string> command;
        if (::geteuid() == 0)
            command = {"setpriv", std::string("--reuid=") + NOBODY, std::string("--regid=") + NOBODY, "--clear-groups", "--"};
        command.insert(command.end(), {CHROMATOSCRIBE_BINARY, "--headless", "--script", script.string(), "--drive",
                                       "A=" + folder.string(), "--dump-vram", (out / (name + ".bin")).string()});
        const auto run = testing_support::run_command(command, {"XDG_STATE_HOME=" + state.string()});
        ASSERT_EQ(run.status, 0) << run.errors;
    }
    std::vector<std::string> text_page(const std::string& name) {
        std::ifstream in(out / (name + ".txt"));
        std::vector<std::string> rows;
        for (std::string row; std::getline(in, row);) rows.push_back(row);
        return rows;
    }
    std::string dump_text(const std::string& name) { return "dump-text " + (out / (name + ".txt")).string() + "\n"; }

    testing_support::TestFolder scratch;
    fs::path folder, state, out;
};

const std::string LOAD_A = from_the_menu(io_with_new_name("type l", "a"));
const std::string TO_THE_EDIT_SCREEN = "type +\nwait 300ms\n";

TEST_F(UnreadableFiles, AFileTheUserMayNotReadIsNotOnTheDiskAndNothingOnTheScreenChanges) {
    if (const auto why = cannot_drop_privileges()) GTEST_SKIP() << *why;
    run("reference", LOAD_A + TO_THE_EDIT_SCREEN);
    const Bytes screen = read(out / "reference.bin");
    const Bytes a = picture(1);
    ASSERT_EQ(screen.size(), 16'384u);
    // A.BSV's picture, under the cross-hair.
    ASSERT_GT(std::mismatch(screen.begin(), screen.begin() + 8'000, a.begin() + 7).first - screen.begin(), 1'000);

    for (const Load& load : LOADS) {
        SCOPED_TRACE(load.what);
        write(load.file, load.bytes);
        fs::permissions(folder / load.file, fs::perms::none);

        run("secret", LOAD_A + io_with_new_name(load.choices, "secret") + dump_text("secret") + "type x\nwait 300ms\n" +
                          TO_THE_EDIT_SCREEN);

        const std::vector<std::string> page = text_page("secret");
        ASSERT_EQ(page.size(), 25u);
        EXPECT_NE(page[18].find(NOT_ON_THE_DISK), std::string::npos) << page[18];
        EXPECT_EQ(read(out / "secret.bin"), screen) << "the picture as it was";
        fs::permissions(folder / load.file, fs::perms::owner_read);
        EXPECT_EQ(read(folder / load.file), load.bytes);
        fs::remove(folder / load.file);
    }
}

// A save under the name of a file the user may not read cannot ask whether
// to replace it (DOS does not let it be opened), and does not replace it.
TEST_F(UnreadableFiles, ASaveUnderTheNameOfAFileTheUserMayNotReadIsRefusedAndTheFileKept) {
    if (const auto why = cannot_drop_privileges()) GTEST_SKIP() << *why;
    write("SECRET.BSV", picture(9));
    fs::permissions(folder / "SECRET.BSV", fs::perms::none);

    run("save", from_the_menu(io_with_new_name("type s", "secret")) + dump_text("save"));

    const std::vector<std::string> page = text_page("save");
    ASSERT_EQ(page.size(), 25u);
    EXPECT_NE(page[18].find(NOT_CREATED), std::string::npos) << page[18];
    fs::permissions(folder / "SECRET.BSV", fs::perms::owner_read);
    EXPECT_EQ(read(folder / "SECRET.BSV"), picture(9));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    EXPECT_EQ(names.size(), 2u) << "A.BSV and SECRET.BSV, nothing of the save";
}

}  // namespace
