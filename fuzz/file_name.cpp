// The file name entry as every load and save runs it: the input is the keys
// typed, one keystroke a byte (a printable character with its key's scan
// code, any other as Alt and the keypad give it, 0 and the next byte an
// extended key), each as the program waits for one. They answer "Use this
// Name", type a name through DOS's line input, which DOS's Parse Filename
// checks, or ask for a drive's directory list. Once a name is accepted a
// pattern is saved under it, and the file written must lie in a drive's
// folder: a typed name never reaches outside the folder its drive maps to.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "files/file_formats.h"
#include "files/file_name_entry.h"
#include "frontend/key_names.h"
#include "support/fuzz_pc.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::uint16_t> keystrokes_of(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint16_t> keys;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            if (++i < size) keys.push_back(static_cast<std::uint16_t>(data[i] << 8));
            continue;
        }
        const auto key = frontend::key_for_character(static_cast<char>(data[i]));
        const std::uint8_t scan = data[i] == '\r'   ? frontend::scan::ENTER
                                  : data[i] == 0x1B ? frontend::scan::ESC
                                  : data[i] == 0x08 ? frontend::scan::BACKSPACE
                                  : key             ? key->scan_code
                                                    : 0;
        keys.push_back(static_cast<std::uint16_t>(scan << 8 | data[i]));
    }
    return keys;
}

// A file of each type on both drives, for the directory lists, one byte long.
void put_listed_files(const fuzzing::DrivePc& drive) {
    for (int d = 0; d < 2; ++d)
        for (const char* name : {"PICTURE.BSV", "FLOWERS.PAT", "STAMP.BLK", "ROMAN.FNT", "NOTES.TXT"})
            std::ofstream(drive.drive_folder(d) / name) << "x";
}

bool in_a_drive_folder(const fuzzing::DrivePc& drive, const fs::path& file) {
    const fs::path folder = file.parent_path();
    return folder == drive.drive_folder(0) || folder == drive.drive_folder(1);
}

// A saved pattern is one record; a listed file is one byte.
bool a_saved_pattern_in_a_drive_folder(const fuzzing::DrivePc& drive) {
    for (const fs::path& file : drive.files())
        if (in_a_drive_folder(drive, file) && fs::is_regular_file(file) && fs::file_size(file) == 128) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzzing::DrivePc drive;
    static const std::set<fs::path> listed = [] {
        put_listed_files(drive);
        return drive.files();
    }();
    drive.reset();
    chroma::Context& ctx = drive.ctx();
    ctx.state.shown_extension = chroma::PATTERN_EXTENSION;
    drive.host().type(keystrokes_of(data, size));
    bool saved = false;
    drive.run([&] {
        chroma::enter_file_name(ctx);
        chroma::save_pattern_file(ctx, 0);
        saved = true;
    });
    for (const fs::path& file : drive.files())
        if (!listed.count(file) && !in_a_drive_folder(drive, file))
            fuzzing::fault("a file written outside the drives' folders: " + file.string());
    if (saved && !a_saved_pattern_in_a_drive_folder(drive)) fuzzing::fault("the pattern saved is in no drive's folder");
    drive.remove_files_but(listed);
    if (saved) put_listed_files(drive);  // the save may have replaced one
    return 0;
}
