/*
 * Prints a picture straight from the machine's memory. print_picture turns the video mode into the
 * mode control value the page printer expects, then translates the machine's result into this
 * module's own status and page number.
 */
#include "platform/printer.h"

#include <span>

#include "machine/machine.h"

namespace platform::printer {

namespace {

// The mode control register's value for each graphics mode, as the BIOS sets it.
std::uint8_t mode_control(std::uint8_t video_mode) {
    using namespace machine::cga_mode;
    constexpr std::uint8_t FOUR_COLOUR_MODE = 4, BLACK_AND_WHITE_MODE = 5, TWO_COLOUR_MODE = 6;
    switch (video_mode) {
    case TWO_COLOUR_MODE: return GRAPHICS | VIDEO_ON | BLACK_AND_WHITE | GRAPHICS_640;
    case BLACK_AND_WHITE_MODE: return GRAPHICS | VIDEO_ON | BLACK_AND_WHITE | BLINK;
    case FOUR_COLOUR_MODE:
    // A mode other than 5 or 6 gets the four-colour value, so an unknown number still prints.
    default: return GRAPHICS | VIDEO_ON | BLINK;
    }
}

Status status_of(machine::PrintStatus status) {
    switch (status) {
    case machine::PrintStatus::printed: return Status::printed;
    case machine::PrintStatus::no_free_name: return Status::no_free_name;
    case machine::PrintStatus::disk_error: break;
    }
    // A status not named in the switch also ends here, so it is never reported as printed.
    return Status::disk_error;
}

}  // namespace

Result print_picture(Pc& pc, FarPtr picture, std::uint8_t video_mode, std::uint8_t colour_select) {
    machine::Machine& m = pc.machine();
    std::span<const std::uint8_t> bytes = m.memory().span(picture.linear(), machine::FRAME_BUFFER_BYTES);
    // first gives the span a length fixed at compile time, which print_page takes.
    machine::PrintResult printed =
        m.print_page(bytes.first<machine::FRAME_BUFFER_BYTES>(), mode_control(video_mode), colour_select);
    return {status_of(printed.status), static_cast<std::uint16_t>(printed.page)};
}

}  // namespace platform::printer
