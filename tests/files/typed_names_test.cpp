// No typed name, whatever its bytes, reaches outside the folder its drive
// letter maps to, and no link in that folder is followed. Names come from a
// table of the nasty ones and from a seeded random source; each is typed into
// the file name entry as a user can type any byte (Alt and the keypad
// digits), then used to save and load a pattern and to list the drive, and its
// bytes are given to DOS's parse and to its file calls as they stand. The
// folders around the drive's folder, with canary files, a link to a file
// outside and a link to a folder outside, are compared byte for byte
// before and after.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "control/continuation.h"
#include "files/file_formats.h"
#include "files/file_name_entry.h"
#include "platform/bios_keyboard.h"
#include "platform/cpu.h"
#include "platform/dos.h"
#include "platform/memory.h"
#include "support/test_folder.h"
#include "support/text_mode_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

constexpr std::uint8_t KEYPAD_DIGITS[10] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
constexpr std::uint8_t CARRIAGE_RETURN = 0x0D;

// The folders of the test: the drive's, a sibling with canaries, one outside
// that links in the drive's folder point at.
struct Folders {
    Folders() : root(scratch.path()), drive_a(root / "a"), drive_b(root / "b") {
        fs::create_directories(drive_a);
        fs::create_directories(drive_b);
        fs::create_directories(root / "sibling");
        fs::create_directories(root / "outside");
        put(root / "sibling" / "CANARY.PAT", "sibling pattern");
        put(root / "sibling" / "CANARY.BSV", "sibling picture");
        put(root / "outside" / "SECRET.PAT", std::string(64, '\x03'));
        put(root / "CANARY.PAT", "next to the drives");
        put(drive_a / "KEEP.PAT", std::string(64, '\x01'));
        fs::create_symlink(root / "outside" / "SECRET.PAT", drive_a / "OUT.PAT");
        fs::create_symlink(root / "outside" / "MADE.PAT", drive_a / "DANGLING.PAT");
        fs::create_directory_symlink(root / "outside", drive_a / "OUTDIR.PAT");
        fs::create_directory_symlink(root / "outside", drive_a / "OUTDIR");
    }
    static void put(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

    TestFolder scratch;
    fs::path root, drive_a, drive_b;
};

machine::DosConfig drives_a_and_b(const Folders& f) {
    machine::DosConfig config;
    config.drives[0] = f.drive_a;
    config.drives[1] = f.drive_b;  // C and the rest are not mapped
    return config;
}

// Everything under the root but the regular files of the drives' folders,
// which the names may make: each path with what it is and holds.
std::map<std::string, std::string> surroundings(const Folders& f) {
    std::map<std::string, std::string> seen;
    for (auto it = fs::recursive_directory_iterator(f.root); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path& path = it->path();
        const auto status = it->symlink_status();
        const bool in_a_drive = path.parent_path() == f.drive_a || path.parent_path() == f.drive_b;
        if (fs::is_symlink(status)) {
            seen[path.string()] = "link to " + fs::read_symlink(path).string();
            it.disable_recursion_pending();
        } else if (fs::is_regular_file(status) && !in_a_drive) {
            std::ifstream in(path, std::ios::binary);
            seen[path.string()] = std::string(std::istreambuf_iterator<char>(in), {});
        } else if (fs::is_directory(status)) {
            seen[path.string()] = "folder";
        }
    }
    return seen;
}

class TypedNames : protected Folders, public TextModeTest {
protected:
    TypedNames() : TextModeTest(drives_a_and_b(*this)) {
        platform::dos::set_transfer_address(pc(), address_of(state().record_buffer));
        state().shown_extension = {'P', 'A', 'T'};
        before = surroundings(*this);
    }

    template <class F>
    platform::FarPtr address_of(const F& field) {
        return platform::memory::address_of_field(ctx().state_address, state(), field);
    }

    static std::optional<chroma::Continuation> jump_of(const std::function<void()>& operation) {
        try {
            operation();
        } catch (const chroma::Jump& jump) {
            return jump.to;
        }
        return std::nullopt;
    }

    // Each byte as a user types any byte: Alt held, its decimal code on the keypad, Alt let go.
    void type_bytes_later(const std::string& bytes, std::int64_t first_ms) {
        std::int64_t ms = first_ms;
        for (unsigned char c : bytes) {
            const std::string digits = std::to_string(c);
            at_ms(ms, [digits](machine::Machine& m) {
                m.keyboard().press(scan::ALT, m.now());
                for (char d : digits) {
                    m.keyboard().press(KEYPAD_DIGITS[d - '0'], m.now());
                    m.keyboard().release(KEYPAD_DIGITS[d - '0'], m.now());
                }
                m.keyboard().release(scan::ALT, m.now());
            });
            ms += 10;
        }
    }

    // Lets every key scheduled arrive, then throws away the ones not read.
    void settle() {
        platform::cpu::pause(pc(), std::chrono::milliseconds(2000));
        while (platform::bios_keyboard::key_status(pc())) platform::bios_keyboard::read_key(pc());
    }

    // The name typed at the entry; true when it was taken. A name refused is
    // left through an empty line, Esc at the drive question and Esc at the first.
    bool enter(const std::string& bytes) {
        type_later({key(scan::N)});
        type_bytes_later(bytes, 30);
        const std::int64_t after = 40 + 10 * static_cast<std::int64_t>(bytes.size());
        type_later({key(scan::ENTER), key(scan::ENTER), key(scan::ESC), key(scan::ESC)}, after);
        const bool taken = !jump_of([&] { chroma::enter_file_name(ctx()); });
        settle();
        return taken;
    }

    // Saves pattern 1 under the name in the control block (Yes over a file,
    // any key after a message), then loads it into pattern 2.
    void use_the_name() {
        type_later({key(scan::Y), key(scan::SPACE)});
        jump_of([&] { chroma::save_pattern_file(ctx(), 0); });
        settle();
        type_later({key(scan::SPACE)});
        jump_of([&] { chroma::load_pattern_file(ctx(), 1); });
        settle();
    }

    // The bytes as DOS's parse takes them, and as a control block's name
    // given to open, create, delete, rename and the search as they stand.
    void call_dos_with(const std::string& bytes) {
        const platform::FarPtr text{0x5000, 0x0000}, block{0x5000, 0x0100}, rename_block{0x5000, 0x0200};
        for (std::size_t i = 0; i < bytes.size(); ++i)
            platform::memory::write8(pc(), {text.segment, static_cast<std::uint16_t>(i)}, static_cast<std::uint8_t>(bytes[i]));
        platform::memory::write8(pc(), {text.segment, static_cast<std::uint16_t>(bytes.size())}, CARRIAGE_RETURN);
        auto calls = [&] {
            platform::dos::create_file(pc(), block);
            platform::dos::write_sequential(pc(), block);
            platform::dos::close_file(pc(), block);
            platform::dos::open_file(pc(), block);
            platform::dos::read_sequential(pc(), block);
            platform::dos::search_first(pc(), block);
            while (platform::dos::search_next(pc(), block) == 0) {
            }
            platform::memory::move(pc(), rename_block, block, 12);
            platform::memory::move(pc(), {rename_block.segment, 0x0211}, {block.segment, 0x0101}, 11);
            platform::memory::write8(pc(), {rename_block.segment, 0x0211}, 'R');
            platform::dos::rename_file(pc(), rename_block);  // to a name of its own
            platform::dos::delete_file(pc(), block);
        };
        for (const std::uint8_t drive : {0, 1, 2, 3}) {
            platform::memory::fill(pc(), block, 37, 0);
            platform::memory::write8(pc(), block, drive);
            platform::dos::parse_file_name(pc(), text, block, 0);
            calls();
            platform::memory::fill(pc(), block, 37, 0);
            platform::memory::write8(pc(), block, drive);
            for (std::uint16_t i = 0; i < 11; ++i)
                platform::memory::write8(pc(), {block.segment, static_cast<std::uint16_t>(0x0101 + i)},
                                         i < bytes.size() ? static_cast<std::uint8_t>(bytes[i]) : ' ');
            calls();
        }
    }

    void check_every(const std::vector<std::string>& names) {
        int taken = 0;
        for (const std::string& name : names) {
            SCOPED_TRACE(testing::Message() << "typed " << testing::PrintToString(name));
            if (enter(name)) {
                ++taken;
                use_the_name();
            }
            call_dos_with(name);
            ASSERT_EQ(surroundings(*this), before) << "nothing outside the drives' folders changed";
        }
        EXPECT_GT(taken, 0) << "some names were taken and used";
    }

    std::map<std::string, std::string> before;
};

const std::vector<std::string> NASTY_NAMES = {
    "..", "../x", "..\\x", "../../etc", "/etc/pass", "\\x", "/", "\\", ".", "...", "a:..", "a:../x", "a:/x", "a:\\x",
    ":x", "::", "a:", "b:", "c:x", "z:x", "@:x", "[:x", "a:b:c", "x:", "1:x", "OUT", "a:out", "OUTDIR", "DANGLING",
    "sibling", "outside", "*", "?", "a*", "??????", "a:*", "out*", "nul", "con", "aux", "prn", "ABCDEFGHIJ", "KEEP",
    "keep", "x\x01y", "\x01", "\x7f", "\xff\xfe", "\x1b" "out", "o\x08ut", "\t\t", " out", "out ", "a: out",
    "\xe9t\xe9", "a b", "a|b", "a>b", "a<b", "a\"b", "a+b", "a=b", "a;b", "a,b",
};

TEST_F(TypedNames, NoNastyNameReachesOutsideItsDrivesFolder) { check_every(NASTY_NAMES); }

// Bytes 1..255 but the carriage return, which ends the line, with a bias to
// the ones that separate paths and name drives.
TEST_F(TypedNames, NoRandomNameReachesOutsideItsDrivesFolder) {
    std::mt19937 random(20261223);
    const std::string favoured = "./\\:*?abcOUTKEPdl \x01\x7f\xff";
    std::vector<std::string> names;
    for (int n = 0; n < 150; ++n) {
        std::string name;
        const int length = std::uniform_int_distribution<int>(1, 12)(random);
        for (int i = 0; i < length; ++i) {
            char c = 0;
            if (std::uniform_int_distribution<int>(0, 1)(random) == 0)
                c = favoured[std::uniform_int_distribution<std::size_t>(0, favoured.size() - 1)(random)];
            else
                c = static_cast<char>(std::uniform_int_distribution<int>(1, 255)(random));
            name += c == CARRIAGE_RETURN ? 'r' : c;
        }
        names.push_back(name);
    }
    check_every(names);
}

// The directory list of each drive letter lists the folder's own files, the
// links in it left out, and lists nothing for a letter with no folder.
TEST_F(TypedNames, TheListOfEachDriveLetterShowsOnlyItsFoldersOwnFiles) {
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        SCOPED_TRACE(letter);
        const std::uint8_t make = [&] {
            static const std::string rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
            static const std::uint8_t first[] = {0x10, 0x1E, 0x2C};
            for (int r = 0; r < 3; ++r)
                if (auto at = rows[r].find(letter); at != std::string::npos) return static_cast<std::uint8_t>(first[r] + at);
            return std::uint8_t{0};
        }();
        bool listed_keep = false, listed_link = false;
        at_ms(100, [&](machine::Machine&) {
            listed_keep = text_at({19, 0}, 80).find("KEEP") != std::string::npos;
            listed_link = text_at({19, 0}, 240).find("OUT") != std::string::npos ||
                          text_at({19, 0}, 240).find("DANGLING") != std::string::npos;
        });
        type_later({key(scan::N), key(scan::ENTER), key(make)});
        type_later({key(scan::SPACE), key(scan::ESC)}, 200);
        jump_of([&] { chroma::enter_file_name(ctx()); });
        settle();
        EXPECT_EQ(listed_keep, letter == 'A');
        EXPECT_FALSE(listed_link);
    }
    EXPECT_EQ(surroundings(*this), before);
}

}  // namespace
