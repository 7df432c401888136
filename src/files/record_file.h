#pragma once
// The program's one file: a DOS file control block, a 128-byte record buffer
// (also DOS's transfer area) and an index into it. On top of DOS's sequential
// records it reads and writes byte streams and a stream of 4-bit values, asks
// before a file is written over, and reports the five file errors in the
// menu's prompt area.
//
// The drive and name in the block are the file name entry's; every operation
// writes its own extension before it opens or creates. A file opened for
// reading is never closed: the next open or create reuses the block.
//
// A save never empties the file it replaces before the new one is whole: the
// new file is written beside it under the same name with one of the
// TEMPORARY_EXTENSIONS, and only once it is closed is the old one deleted and
// the new one renamed into its place. A file of a new name is written under
// that name. A save that fails deletes what it wrote, so a full disk costs
// neither the old file nor leaves half a new one.

#include <array>
#include <cstdint>
#include <string_view>

#include "control/context.h"
#include "platform/dos.h"
#include "platform/pc.h"
#include "textui/text_screen.h"

namespace chroma {

// The fields of a file control block that the program reads or writes itself.
namespace fcb_field = platform::dos::fcb_field;

using FileExtension = std::array<char, fcb_field::EXTENSION_LENGTH>;

// The extensions the new file is written under while the one it replaces
// stays: the first that no file of the name has on the disk. No type of the
// program's has them, so the file being saved never takes the name of one of
// the user's pictures, patterns, blocks or fonts, and a file of such a name
// that another program left there is passed over, not written over.
inline constexpr auto TEMPORARY_EXTENSIONS = std::to_array<FileExtension>({
    {'$', '$', '$'}, {'$', '$', '0'}, {'$', '$', '1'}, {'$', '$', '2'}, {'$', '$', '3'}, {'$', '$', '4'},
    {'$', '$', '5'}, {'$', '$', '6'}, {'$', '$', '7'}, {'$', '$', '8'}, {'$', '$', '9'},
});
static_assert(TEMPORARY_EXTENSIONS.size() == 11, "TEMPORARY_EXTENSIONS: $$$, then $$0 to $$9");

// file_error_code: the error waiting to be shown.
inline constexpr std::uint8_t ERR_NONE = 0;
inline constexpr std::uint8_t ERR_DIRECTORY_FULL = 1;     // create failed
inline constexpr std::uint8_t ERR_FILE_NOT_FOUND = 2;     // open failed
inline constexpr std::uint8_t ERR_DIRECTORY_DAMAGED = 3;  // close (or the new file's rename) failed
inline constexpr std::uint8_t ERR_DISK_FULL = 4;          // a record write answered 1
inline constexpr std::uint8_t ERR_WRITE_INTERNAL = 5;     // a record write answered 2

// Message code - 1 of the list.
inline constexpr ScreenTextList FILE_ERROR_MESSAGES =
    " The Disk Directory is Full.$"
    " File is NOT on the disk.$"
    " The Disk Directory is messed up.$"
    " Your Disk is completely FULL.$"
    " Internal : Disk Write Error #2!$$";


// Writes the extension into the file control block.
void set_file_extension(Context& ctx, const FileExtension& extension);

// For writing, under the name and extension in the block. A file of that name
// that exists is replaced only after "File Already Exists! - " and a Yes; No
// goes to redraw_menu. A create that fails, or a replacement that finds every
// temporary name taken, reports ERR_DIRECTORY_FULL.
void create_record_file(Context& ctx);
// For reading: opens the file and reads its first record; a file that cannot
// be opened reports ERR_FILE_NOT_FOUND.
void open_record_file(Context& ctx);

// The file just opened must hold `bytes` bytes, all that its reader takes:
// one that stops short of its format reports ERR_FILE_NOT_FOUND before
// anything is read from it, for no file of that type is there, and reading
// on past its end would leave part of what it loads into as it was.
void require_file_bytes(Context& ctx, std::uint32_t bytes);

// `count` bytes of the file to `destination`, the next record read each time
// the buffer is used up.
void read_bytes(Context& ctx, platform::FarPtr destination, std::uint16_t count);
// Passes over `count` bytes of the file.
void skip_bytes(Context& ctx, std::uint16_t count);
// `count` bytes from `source` into the file; a full buffer is written as a
// record, and a write DOS refuses ends the save (ERR_DISK_FULL, ERR_WRITE_INTERNAL).
void write_bytes(Context& ctx, platform::FarPtr source, std::uint16_t count);

// The next 4-bit value, the high half of a byte first. Right after an open no
// byte is in hand: the first two values are not the file's, the third is the
// high half of its first byte.
std::uint8_t read_nibble(Context& ctx);
// Packs values two to a byte, the first in the high half.
void write_nibble(Context& ctx, std::uint8_t value);

// Completes a half-filled byte with a low half 0, writes the record in hand
// (zeros after the last byte put into it) and closes the file, then puts the
// new file in place of the one it replaces. Any failure ends the save with
// its error, the file being replaced untouched and the new one deleted.
void close_written_file(Context& ctx);

// Gives up the file being written, as a save that fails does: DOS deletes and
// closes it, and a file it was to replace stays as it was.
void discard_written_file(Context& ctx);

// Stores the code; from the edit screen goes to enter_menu, whose prompt
// refresh shows the message; from the menu shows it at once.
[[noreturn]] void report_file_error(Context& ctx, std::uint8_t code);
// "Trouble - " and the waiting code's message, "Press A Key to Continue : ",
// the code cleared, a key, then redraw_menu.
[[noreturn]] void show_file_error(Context& ctx);

}  // namespace chroma
