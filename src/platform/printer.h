#pragma once
// The graphics printer. Its pages are PNG files beside drive A's files, the
// first free one of PRINT001.PNG .. PRINT999.PNG; a page never replaces a file.

#include <cstdint>

#include "platform/pc.h"

namespace platform::printer {

enum class Status : std::uint8_t {
    printed,
    disk_error,    // drive A's folder did not take the page; nothing was left there
    no_free_name,  // PRINT001.PNG .. PRINT999.PNG are all there
};

struct Result {
    Status status = Status::disk_error;
    std::uint16_t page = 0;  // nnn of PRINTnnn.PNG when printed; 0 otherwise
};

// In: `picture` the far address of 16,384 bytes in the frame buffer's layout;
// `video_mode` the graphics mode they are seen in (bios_video's mode 4, 5 or
// 6); `colour_select` the colour select register's value (cga.h). Out: the
// status, and the page's number when it was printed. The picture is only read.
Result print_picture(Pc& pc, FarPtr picture, std::uint8_t video_mode, std::uint8_t colour_select);

}  // namespace platform::printer
