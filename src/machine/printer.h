#pragma once
// The graphics printer. It is handed a picture in the colour adapter's
// frame-buffer layout (16,384 bytes: even scan lines from offset 0, odd ones
// from 0x2000, 80 bytes a line) together with the mode control and colour
// select register values it is to be seen with, and prints it in the colours
// the adapter would show it in. A page is 3,200 x 2,400 pixels, about 300 dots
// an inch across a letter page with the monitor's 4:3 in whole pixels: each
// point of the 320 x 200 modes is 10 x 12 pixels, each device pixel of the
// 640 x 200 mode 5 x 12.
//
// Pages come out as indexed-colour PNG files, one palette entry for each value
// a point can hold, in the printer's output folder under the first free name
// of PRINT001.PNG .. PRINT999.PNG. A page never takes the place of a file: a
// name that is there in any letter case is passed over. A page is written
// whole under a temporary name first (host_files/) and takes its name only
// when it is on the disk, and only if nothing has that name at that moment,
// so that no page under a PRINTnnn.PNG name is ever cut short.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "machine/memory.h"

namespace machine {

enum class PrintStatus : std::uint8_t {
    printed,
    disk_error,    // no output folder, or the page could not be created or written in full
    no_free_name,  // PRINT001.PNG .. PRINT999.PNG are all taken
};

struct PrintResult {
    PrintStatus status = PrintStatus::disk_error;
    int page = 0;                // nnn of PRINTnnn.PNG when printed; 0 otherwise
    std::filesystem::path file;  // the page written, when printed
};

class Printer {
public:
    static constexpr int PAGE_WIDTH = 3200;
    static constexpr int PAGE_HEIGHT = 2400;
    static constexpr int LAST_PAGE = 999;

    // Where the pages go; with none every print is a disk error.
    void set_output_folder(std::optional<std::filesystem::path> folder) { folder_ = std::move(folder); }
    const std::optional<std::filesystem::path>& output_folder() const { return folder_; }

    // One page of the picture. A page that could not be written in full is
    // removed again, so a failure leaves nothing behind.
    PrintResult print(std::span<const std::uint8_t, FRAME_BUFFER_BYTES> picture, std::uint8_t mode_control,
                      std::uint8_t colour_select);

    // "PRINT001.PNG" for page 1.
    static std::string page_name(int page);

private:
    std::optional<std::filesystem::path> folder_;
};

}  // namespace machine
