#pragma once
// A PNG made into a picture: its pixels brought to the screen's grid for each
// mode, then each to the nearest of the settings' colours, plainly or with
// ordered dithering; and the search for the settings that suit it best.

#include <optional>

#include "convert/png_reader.h"
#include "convert/resample.h"
#include "convert/screen_colours.h"
#include "formats/file_bytes.h"

namespace convert {

struct QuantiseChoices {
    std::optional<std::uint8_t> palette;     // --palette
    std::optional<std::uint8_t> background;  // --background
    bool best = false;                       // --best: try every combination the two above leave open
    bool dither = false;
    bool fit = false;
};

// The PNG on the grid of both kinds of mode: 320 x 200 and 640 x 200 device pixels.
class ScreenGrids {
public:
    // Throws ConvertError for a size the screen does not have, unless `fit`.
    ScreenGrids(const DecodedPng& png, bool fit);
    const Resampled& for_settings(const Settings& settings) const;

private:
    Resampled four_colour_;
    Resampled two_colour_;
};

// The settings a picture is made with: those chosen; for those not chosen,
// the ones a PNG made from a picture records, or those of an indexed PNG whose
// palette is a picture's colours, or else palette 0 and background 0. With
// --best, every combination left open is tried (the settings above first) and
// the one whose nearest colours differ least from the PNG's is kept.
Settings choose_settings(const DecodedPng& png, const ScreenGrids& grids, const QuantiseChoices& choices);

// The picture file of the PNG in these settings.
chroma::PictureFile make_picture(const DecodedPng& png, const ScreenGrids& grids, const Settings& settings, bool dither);

// The whole way from a decoded image to a picture file's bytes: the grids,
// the settings, the picture. Throws ConvertError as ScreenGrids does.
std::vector<std::uint8_t> picture_file_of(const DecodedPng& png, const QuantiseChoices& choices);

}  // namespace convert
