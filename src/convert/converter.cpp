/*
 * Converts one file to another from command-line arguments: a PNG becomes a picture file, and a
 * picture, pattern, block or font file becomes a PNG. run_converter parses the options, reads the
 * whole input and picks the direction by the PNG signature. The result is worked out in memory
 * before the output is opened, so bad input leaves the output alone. Failures travel as
 * exceptions, gaining the file's name on the way where it is known, and run_converter turns them
 * into one line and a status. Two tables, OPTIONS and FILE_KINDS, hold what differs between
 * options and between kinds of file.
 */
#include "convert/converter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <ostream>
#include <string_view>

#include "convert/convert_error.h"
#include "convert/png_reader.h"
#include "formats/file_bytes.h"
#include "machine/host_files/durable_file.h"
#include "state/editor_state.h"
#include "state/table_checks.h"

namespace convert {

namespace {

constexpr std::string_view PROGRAM = "chromatoscribe-convert";

// --- options ---

using OptionSetter = void (*)(Options&, int value);

// One option of the command line. The range serves both to check the value and to word the error,
// and set stores the checked value in the Options.
struct OptionRule {
    std::string_view name;
    int lowest, highest;  // of the value; a rule with lowest > highest takes none
    OptionSetter set;
};

// As a pair these give the empty range 1 to 0, by which takes_value knows an option that stands
// alone.
constexpr int NO_VALUE = 1, NO_VALUE_HIGHEST = 0;
constexpr int LARGEST_SCALE = 16;

// Names are matched whole, so "-h" needs an entry of its own beside "--help". The casts to
// std::uint8_t lose nothing, because option_value has checked the range before a setter runs.
constexpr auto OPTIONS = std::to_array<OptionRule>({
    {"--scale", 1, LARGEST_SCALE, [](Options& o, int v) { o.drawing.scale = v; }},
    {"--thumbnail", 1, LARGEST_PNG_SIDE, [](Options& o, int v) { o.drawing.thumbnail = v; }},
    {"--palette", 0, chroma::PALETTE_COUNT - 1,
     [](Options& o, int v) { o.choices.palette = static_cast<std::uint8_t>(v); }},
    {"--background", 0, chroma::BACKGROUND_COUNT - 1,
     [](Options& o, int v) { o.choices.background = static_cast<std::uint8_t>(v); }},
    {"--best", NO_VALUE, NO_VALUE_HIGHEST, [](Options& o, int) { o.choices.best = true; }},
    {"--dither", NO_VALUE, NO_VALUE_HIGHEST, [](Options& o, int) { o.choices.dither = true; }},
    {"--fit", NO_VALUE, NO_VALUE_HIGHEST, [](Options& o, int) { o.choices.fit = true; }},
    {"--help", NO_VALUE, NO_VALUE_HIGHEST, [](Options& o, int) { o.help = true; }},
    {"-h", NO_VALUE, NO_VALUE_HIGHEST, [](Options& o, int) { o.help = true; }},
    {"--version", NO_VALUE, NO_VALUE_HIGHEST, [](Options& o, int) { o.version = true; }},
});
static_assert(OPTIONS.size() == 10, "OPTIONS: one rule for each of the converter's 10 options");
static_assert(chroma::none_null(OPTIONS, [](const OptionRule& r) { return r.set; }), "OPTIONS: every option does something");

bool takes_value(const OptionRule& rule) { return rule.lowest <= rule.highest; }

// Accepts the text only if the number uses all of it and lies in the rule's range. For --scale,
// "4" gives 4, "4x" fails because one of its two characters was used, and "17" fails because the
// highest is 16.
int option_value(const OptionRule& rule, const std::string& text) {
    int value = 0;
    std::size_t used = 0;
    try {
        value = std::stoi(text, &used);
    } catch (const std::exception&) {
        // std::stoi throws both for text without a number and for one too large for an int; used =
        // 0 sends both to the same message below.
        used = 0;
    }
    if (used == 0 || used != text.size() || value < rule.lowest || value > rule.highest)
        throw ConvertError(std::string(rule.name) + " takes a whole number from " + std::to_string(rule.lowest) + " to " +
                           std::to_string(rule.highest) + ", not '" + text + "'");
    return value;
}

// --- the program's kinds of file ---

std::string upper(std::string_view text) {
    std::string result(text);
    // The cast to unsigned char is needed because std::toupper is undefined for negative values,
    // which a plain char of a non-ASCII name can have.
    for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

// "NAME.EXT" in either case, with a name before the dot.
bool has_extension(std::string_view path, std::string_view extension) {
    // The shortest match is one character, the dot and the extension: "A.BSV" has 5 characters and
    // passes, ".BSV" has 4 and does not. The test also keeps the two subtractions below from
    // wrapping round.
    if (path.size() < extension.size() + 2) return false;
    const std::size_t dot = path.size() - extension.size() - 1;
    // For "art/.BSV" the dot is at 4 and a '/' stands before it, so the name is empty and there is
    // no match.
    return path[dot] == '.' && path[dot - 1] != '/' && upper(path.substr(dot + 1)) == upper(extension);
}

// Each setting falls back by itself: with only --palette 0 given, a picture saved in palette 1 on
// background 4 is drawn in palette 0, still on background 4.
Settings chosen_or_start(const QuantiseChoices& choices, Settings start) {
    return {choices.palette.value_or(start.palette), choices.background.value_or(start.background)};
}

// Hands back the settings used along with the image, so that write_png gets them; the pattern,
// block and font functions leave that part of Drawn at its default.
Drawn draw_picture(chroma::FileBytes bytes, const QuantiseChoices& choices) {
    const chroma::PictureFile picture = chroma::picture_from_file_bytes(bytes);
    const Settings settings = chosen_or_start(choices, {picture.palette, picture.background});
    return {device_image(picture_grid(picture), settings), settings};
}

// A pattern file brings no colours, so the fallback is a default Settings.
Drawn draw_pattern(chroma::FileBytes bytes, const QuantiseChoices& choices) {
    return {device_image(pattern_grid(chroma::pattern_from_file_bytes(bytes)), chosen_or_start(choices, {})), {}};
}

Drawn draw_block(chroma::FileBytes bytes, const QuantiseChoices& choices) {
    return {device_image(block_grid(chroma::block_from_file_bytes(bytes)), chosen_or_start(choices, {})), {}};
}

Drawn draw_font(chroma::FileBytes bytes, const QuantiseChoices& choices) {
    // Colours asked for are refused rather than ignored, so the user learns that they had no
    // effect.
    if (choices.palette || choices.background)
        throw ConvertError("a font is drawn in black and white; --palette and --background do not apply");
    return {font_sheet(chroma::font_from_file_bytes(bytes)), {}};
}

// What a DOS file of `bytes` takes on its disk: whole 128-byte records.
constexpr std::uint32_t in_records(std::uint32_t bytes) {
    // Rounds up to a whole record: a font of 5,763 bytes gives (5,763 + 127) / 128 = 46 records,
    // or 5,888 bytes. A file padded to its last record is therefore not too large.
    constexpr std::uint32_t RECORD = chroma::RECORD_SIZE;
    return (bytes + RECORD - 1) / RECORD * RECORD;
}

constexpr std::uint32_t FRAME_BUFFER_IMAGE = 0x4000;  // what a BSAVE of the whole 16 KiB frame buffer holds

// A kind of program file. The extension is three characters without a terminating zero, so it must
// be read through extension_of, which supplies the length. draw parses the bytes and turns them
// into an image.
struct FileKind {
    std::array<char, 3> extension;
    std::uint32_t largest;  // bytes: the largest file of the kind that there is reason to take
    Drawn (*draw)(chroma::FileBytes, const QuantiseChoices&);
};

// A picture as large as a BSAVE of the whole 16 KiB frame buffer and its
// end-of-file byte; a block of the whole picture; the others their one size.
constexpr auto FILE_KINDS = std::to_array<FileKind>({
    {chroma::PICTURE_EXTENSION, in_records(chroma::bsave::HEADER_BYTES + FRAME_BUFFER_IMAGE + 1), draw_picture},
    {chroma::PATTERN_EXTENSION, in_records(chroma::PATTERN_FILE_BYTES), draw_pattern},
    {chroma::BLOCK_EXTENSION,
     in_records(chroma::block_file::bytes_for(chroma::block_file::SPAN_X_MAXIMUM, chroma::block_file::SPAN_Y_MAXIMUM)),
     draw_block},
    {chroma::FONT_EXTENSION, in_records(chroma::FONT_BYTES), draw_font},
});
static_assert(FILE_KINDS.size() == 4, "FILE_KINDS: the program keeps four kinds of file");
static_assert(chroma::none_null(FILE_KINDS, [](const FileKind& k) { return k.draw; }), "FILE_KINDS: every kind is drawn");

// The view points into the entry itself, so kind must outlive it; the entries of FILE_KINDS last
// as long as the program.
std::string_view extension_of(const FileKind& kind) { return {kind.extension.data(), kind.extension.size()}; }

// The name decides first and the content only when no extension fits, so a file called X.PAT is
// taken as a pattern even if it begins with the BSAVE marker.
const FileKind& kind_of(const std::string& path, chroma::FileBytes bytes) {
    for (const FileKind& kind : FILE_KINDS)
        if (has_extension(path, extension_of(kind))) return kind;
    // Entry 0 must stay the picture kind, since this line picks it by position. The test for an
    // empty file comes first because an empty file has no byte to look at.
    if (!bytes.empty() && bytes[chroma::bsave::MARKER_AT] == chroma::bsave::MARKER) return FILE_KINDS[0];
    throw ConvertError(path + ": neither a PNG nor a picture, pattern, block or font file (.BSV, .PAT, .BLK, .FNT)");
}

// --- files on the host ---

std::string bytes_text(std::uint64_t bytes) {
    std::string digits = std::to_string(bytes);
    // Works from the right, so that a comma put in does not move the places still to come:
    // "67108864" becomes "67108,864", then "67,108,864". Three digits or fewer get none.
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
    return digits + (bytes == 1 ? " byte" : " bytes");
}

// IN is looked at before a byte of it is read: it must be a regular file
// (not a folder, a device or a pipe, which could be endless or wait for
// ever) no larger than the largest file of any kind, and it is read through
// the one descriptor looked at, as far as the size looked at. Opened
// without waiting, so that a FIFO is refused at once.
std::vector<std::uint8_t> read_input(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw ConvertError(path + ": cannot read it: " + std::strerror(errno));
    struct stat status {};
    // Empty while all is well. A reason is collected here instead of thrown, so that each way out
    // passes the close below.
    std::string refusal;
    if (::fstat(fd, &status) != 0) {
        // errno is turned into text at once, because the later close may change it.
        refusal = std::string("cannot read it: ") + std::strerror(errno);
    } else if (!S_ISREG(status.st_mode)) {
        refusal = S_ISDIR(status.st_mode) ? "a folder, not a file" : "not a regular file (a device, a pipe or a socket)";
    } else if (static_cast<std::uint64_t>(status.st_size) > LARGEST_PNG_FILE) {
        // The kind is not known yet, so the limit is the one for a PNG, the largest;
        // draw_program_file applies the tighter limit of the kind.
        refusal = bytes_text(static_cast<std::uint64_t>(status.st_size)) + ", more than any file the converter takes (" +
                  bytes_text(LARGEST_PNG_FILE) + " for a PNG)";
    }
    std::vector<std::uint8_t> bytes(refusal.empty() ? static_cast<std::size_t>(status.st_size) : 0);
    std::size_t got = 0;
    // One read may give fewer bytes than asked, so it repeats until the size is reached. An empty
    // file skips the loop and gives an empty vector.
    while (refusal.empty() && got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        // A signal interrupted the read before any byte came; it is simply tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) refusal = std::string("cannot read it: ") + std::strerror(errno);
        // Zero means the file ended early, having shrunk since fstat; that is no error, and what
        // was read is kept.
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (!refusal.empty()) throw ConvertError(path + ": " + refusal);
    // Cuts off the zero bytes left at the end when the file turned out shorter than its size said.
    bytes.resize(got);
    return bytes;
}

// OUT is written beside itself and put in its place once whole and flushed,
// keeping the bits of a file it replaces (host_files/); on any failure
// nothing of it is left and OUT is as it was.
void write_whole(const std::string& path, const std::function<void(std::FILE*)>& write) {
    struct stat status {};
    // lstat looks at the name itself, so a symbolic link is refused even if it leads to a regular
    // file. A name that does not exist yet passes.
    if (::lstat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
        throw ConvertError(path + ": cannot write it: something other than a regular file has that name");
    // Declared before out, so that it is destroyed after the DurableFile built with it.
    machine::host_files::TemporaryRecord record;
    machine::host_files::DurableFile out(path, record);
    if (!out) throw ConvertError(path + ": cannot write it: " + std::strerror(out.error()));
    std::optional<std::string> failure;
    // A ConvertError from write is caught inside the callback and kept as text, so that it does
    // not pass through write_stream; returning false reports the failure instead.
    const bool written = out.write_stream([&](std::FILE* stream) {
        try {
            write(stream);
        } catch (const ConvertError& e) {
            failure = e.what();
        }
        return !failure;
    });
    // Comes before the general test, because the message kept from write says more than the error
    // code of out.
    if (failure) throw ConvertError(path + ": cannot write it: " + *failure);
    // The order matters: put_in_place runs only if the stream was written whole.
    if (!written || !out.put_in_place()) throw ConvertError(path + ": cannot write it: " + std::strerror(out.error()));
}

// --- the two directions ---

void refuse(bool given, std::string_view option, std::string_view direction) {
    // direction completes the sentence, as in "--scale applies only when making a PNG".
    if (given) throw ConvertError(std::string(option) + " applies only " + std::string(direction));
}

// Checks the options and the output's name before decoding, so that a wrong command fails without
// the work of reading the PNG.
void png_to_picture(const Options& options, chroma::FileBytes bytes) {
    refuse(options.drawing.scale.has_value(), "--scale", "when making a PNG");
    refuse(options.drawing.thumbnail.has_value(), "--thumbnail", "when making a PNG");
    if (!has_extension(options.output, "BSV"))
        throw ConvertError(options.output + ": a PNG becomes a picture file, whose name ends in .BSV");
    std::vector<std::uint8_t> file;
    try {
        file = picture_from_png(bytes, options.choices);
    } catch (const ConvertError& e) {
        // The decoder is given only bytes, so the input's name is put in front of its message
        // here.
        throw ConvertError(options.input + ": " + e.what());
    }
    write_whole(options.output, [&](std::FILE* out) {
        // A short count means the stream failed; the exception is caught in write_whole, which
        // adds the output's name.
        if (std::fwrite(file.data(), 1, file.size(), out) != file.size()) throw ConvertError(std::strerror(errno));
    });
}

// Refuses the options that only matter when colours are chosen for a PNG, then draws before the
// output is touched.
void program_file_to_png(const Options& options, chroma::FileBytes bytes) {
    refuse(options.choices.best, "--best", "when making a picture from a PNG");
    refuse(options.choices.dither, "--dither", "when making a picture from a PNG");
    refuse(options.choices.fit, "--fit", "when making a picture from a PNG");
    if (options.drawing.scale && options.drawing.thumbnail)
        throw ConvertError("--scale and --thumbnail do not go together: a thumbnail has its own size");
    // Content with the signature goes the other way in run_converter, so a .PNG name that arrives
    // here belongs to something else. Without this test kind_of would judge it, and could take it
    // for a picture by its marker.
    if (has_extension(options.input, "PNG"))
        throw ConvertError(options.input + ": not a PNG: it does not begin with PNG's signature");
    // A file manager names the thumbnails it asks for as it likes.
    if (!has_extension(options.output, "PNG") && !options.drawing.thumbnail)
        throw ConvertError(options.output + ": a program file becomes a PNG, whose name ends in .png");
    const Drawn drawn = draw_program_file(options.input, bytes, options.choices);
    write_whole(options.output, [&](std::FILE* out) { write_png(out, drawn.image, options.drawing, drawn.recorded); });
}

}  // namespace

// Decodes first, then fits the result to a picture's colours; largest_side bounds the decoding
// only.
std::vector<std::uint8_t> picture_from_png(chroma::FileBytes bytes, const QuantiseChoices& choices, int largest_side) {
    return picture_file_of(decode_png(bytes, largest_side), choices);
}

// Finds the kind, checks its size limit and lets its draw function do the rest. The name serves
// for the extension and the messages; no file is opened here.
Drawn draw_program_file(const std::string& name, chroma::FileBytes bytes, const QuantiseChoices& choices) {
    const FileKind& kind = kind_of(name, bytes);
    // Tested before drawing, so that the parsers are not given more bytes than their kind allows:
    // a .FNT of 5,888 bytes goes on, one of 5,889 is refused.
    if (bytes.size() > kind.largest)
        throw ConvertError(name + ": " + bytes_text(bytes.size()) + ", more than a ." + std::string(extension_of(kind)) +
                           " file holds (at most " + bytes_text(kind.largest) + ")");
    try {
        return kind.draw(bytes, choices);
    } catch (const chroma::FileBytesError& e) {
        throw ConvertError(name + ": " + e.what());
    }
}

// Goes through the arguments once, sorting them into options and file names, which may be mixed.
// An option given twice keeps its last value. Whether options suit the direction is not decided
// here, since that needs the input's content.
Options parse_options(const std::vector<std::string>& arguments) {
    Options options;
    std::vector<std::string> names;
    bool options_end = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // An empty argument and a lone "-" count as names, and so does everything after "--",
        // which lets a file name begin with a dash.
        if (options_end || argument.empty() || argument[0] != '-' || argument == "-") {
            names.push_back(argument);
            continue;
        }
        if (argument == "--") {
            options_end = true;
            continue;
        }
        const std::size_t equals = argument.find('=');
        // Without an equals sign the position is npos and substr takes the whole argument;
        // "--scale=3" gives the name "--scale" and leaves "3" for the value.
        const std::string name = argument.substr(0, equals);
        const auto rule = std::find_if(OPTIONS.begin(), OPTIONS.end(), [&](const OptionRule& r) { return r.name == name; });
        if (rule == OPTIONS.end()) throw ConvertError("no option " + name + " (see --help)");
        int value = 0;
        if (takes_value(*rule)) {
            if (equals != std::string::npos) {
                value = option_value(*rule, argument.substr(equals + 1));
            } else {
                if (i + 1 == arguments.size()) throw ConvertError(name + " needs a value (see --help)");
                // Takes the next argument whatever it looks like and steps over it: in "--scale
                // --best" the word "--best" is read as the value and refused as no number.
                value = option_value(*rule, arguments[++i]);
            }
        } else if (equals != std::string::npos) {
            throw ConvertError(name + " takes no value");
        }
        rule->set(options, value);
    }
    // Must come before the names are counted, so that --help works without files. A bad option
    // before or after it has still been refused in the loop.
    if (options.help || options.version) return options;
    if (names.size() != 2) throw ConvertError("give an input file and an output file (see --help)");
    options.input = names[0];
    options.output = names[1];
    return options;
}

std::string version_text() { return std::string(PROGRAM) + " " + CHROMA_VERSION + "\n"; }

// The ranges, defaults and file sizes are typed out here, not taken from OPTIONS and FILE_KINDS,
// so a change to either table must be repeated in this text.
std::string usage_text() {
    return "Usage: chromatoscribe-convert [OPTIONS] IN OUT\n"
           "\n"
           "Converts Chromatoscribe's files to PNG, and PNG to Chromatoscribe pictures.\n"
           "\n"
           "The direction is told by IN's content: a PNG becomes a picture file (OUT\n"
           "ending in .BSV); anything else is one of the program's files and becomes a\n"
           "PNG (OUT ending in .png). Its kind is told by its extension, in either case:\n"
           "  .BSV  a picture, in the palette and background it was saved with\n"
           "  .PAT  a fill pattern, 8 x 8 points\n"
           "  .BLK  a block, at its size\n"
           "  .FNT  a font, as a sheet of its cells for characters 32 to 255, 16 a row\n"
           "A file of another name that begins with BSAVE's marker is taken as a picture.\n"
           "\n"
           "Making a PNG:\n"
           "  --scale N         each point N x N pixels (1..16); in the two-colour mode\n"
           "                    (palette 2) each of its 640 x 200 pixels N x N. Without\n"
           "                    it the PNG keeps the monitor's 4:3: a point 5 x 6 pixels\n"
           "                    (a picture 1600 x 1200), a two-colour pixel 5 x 12 (3200 x 2400)\n"
           "  --thumbnail SIZE  shrink the PNG so that its larger side is at most SIZE\n"
           "                    pixels, keeping its shape (1..8192); OUT may then have\n"
           "                    any name\n"
           "  --palette P       draw in palette P (0, 1, or 2 for the two-colour mode)\n"
           "  --background N    draw with background colour N (0..15); patterns and\n"
           "                    blocks have no colours of their own (default 0 and 0)\n"
           "\n"
           "Making a picture from a PNG (any kind of PNG; 320 x 200, or 640 x 200, whose\n"
           "pixel pairs become the points of the four-colour modes, or either enlarged\n"
           "by whole numbers, as this program writes them):\n"
           "  --palette P       the picture's palette (0, 1, or 2 for the two-colour mode)\n"
           "  --background N    the picture's background colour (0..15)\n"
           "                    Each pixel becomes the nearest of their colours. Without\n"
           "                    them, a PNG made by this program keeps the settings it\n"
           "                    records, an indexed PNG in a picture's exact colours takes\n"
           "                    those, and any other takes palette 0 and background 0.\n"
           "  --best            try every palette and background (those not fixed by the\n"
           "                    two options above) and keep the least different result\n"
           "  --dither          ordered (8 x 8 Bayer) dithering between the colours\n"
           "  --fit             take a PNG of any other size, scaled to fill the 4:3\n"
           "                    screen keeping its shape, the rest in the background\n"
           "\n"
           "  --help            this text\n"
           "  --version         the program's version\n"
           "\n"
           "IN must be a regular file no larger than its kind: a picture 16,512 bytes,\n"
           "a pattern 128, a block 32,128, a font 5,888, a PNG 64 MiB; a folder, a device,\n"
           "a pipe or a larger file is refused before it is read.\n"
           "OUT is written whole under a temporary name beside it, flushed to the disk,\n"
           "and renamed over OUT, which keeps its permission bits; a temporary that a\n"
           "killed run left is removed by the next run that writes into its folder. On\n"
           "any error nothing is written, one line says why, and the status is 2.\n"
           "\n"
           "Examples:\n"
           "  chromatoscribe-convert HOUSE.BSV house.png\n"
           "  chromatoscribe-convert --scale 1 HOUSE.BSV house-320x200.png\n"
           "  chromatoscribe-convert --best --dither --fit photo.png PHOTO.BSV\n"
           "  chromatoscribe-convert --thumbnail 128 HOUSE.BSV house-thumbnail.png\n";
}

// Writes help and version to out and failures to errors, and returns the status for the caller to
// pass on. If both --help and --version are given, help wins.
int run_converter(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& errors) {
    try {
        const Options options = parse_options(arguments);
        if (options.help) {
            out << usage_text();
            return STATUS_OK;
        }
        if (options.version) {
            out << version_text();
            return STATUS_OK;
        }
        const std::vector<std::uint8_t> bytes = read_input(options.input);
        // Content alone picks the direction, so a PNG under any name becomes a picture; the names
        // are checked afterwards by the function chosen.
        if (has_png_signature(bytes))
            png_to_picture(options, bytes);
        else
            program_file_to_png(options, bytes);
        return STATUS_OK;
    } catch (const std::exception& e) {  // a ConvertError, or the memory a huge PNG would need
        errors << PROGRAM << ": " << e.what() << '\n';
        return STATUS_BAD;
    }
}

}  // namespace convert
