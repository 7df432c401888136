#pragma once
// chromatoscribe-convert's command line and the conversion it asks for.
//
// The direction is told by the input's content: a PNG (by its signature)
// becomes a picture file; anything else is one of the program's files and
// becomes a PNG. The kind of program file is told by its extension, as the
// program names them (.BSV, .PAT, .BLK, .FNT, in either case), or, for
// another name, a picture by BSAVE's marker. The output's extension must be
// the one the direction makes (.BSV or .png).
//
// The input must be a regular file no larger than the largest of its kind,
// told before a byte of it is read. The output is written under a temporary
// name beside it, flushed, and renamed over it only once it is whole, with
// the bits of the file it replaces (machine/host_files/), so that neither a
// failure nor a kill nor a power cut leaves a partial file under its name.

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "convert/picture_png.h"
#include "convert/png_reader.h"
#include "convert/quantise.h"
#include "formats/file_bytes.h"

namespace convert {

inline constexpr int STATUS_OK = 0;
inline constexpr int STATUS_BAD = 2;  // bad usage or bad input; nothing written

struct Options {
    bool help = false;
    bool version = false;
    Drawing drawing;
    QuantiseChoices choices;
    std::string input;
    std::string output;
};

// Throws ConvertError for an option it does not know, a value out of range,
// or not exactly two file names.
Options parse_options(const std::vector<std::string>& arguments);

// A PNG's bytes made into a picture file's bytes, as the choices ask. Throws
// ConvertError for a PNG it cannot read, one larger than `largest_side`
// pixels a side, or one of a size the screen does not have without --fit.
std::vector<std::uint8_t> picture_from_png(chroma::FileBytes bytes, const QuantiseChoices& choices,
                                           int largest_side = LARGEST_PNG_SIDE);

// A program file as it is to be drawn, and the settings to record with it.
struct Drawn {
    DeviceImage image;
    std::optional<Settings> recorded;
};

// One of the program's files, its kind told by `name` and its bytes, drawn in
// the choices' settings. Throws ConvertError, its message beginning with
// `name`, for a file of no kind it knows or one that breaks its kind's rules.
Drawn draw_program_file(const std::string& name, chroma::FileBytes bytes, const QuantiseChoices& choices);

std::string usage_text();
std::string version_text();

// Runs the command line; says what went wrong in one line on `errors`.
int run_converter(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& errors);

}  // namespace convert
