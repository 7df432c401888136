#pragma once
// libpng's errors kept for whoever called it. libpng reports an error by a
// long jump back to the function that set its jump buffer; on_png_error
// first keeps the message in the PngError given to libpng as its error
// pointer. Warnings change nothing in what is read or written and are dropped.

#include <png.h>

namespace machine {

struct PngError {
    char message[256] = "";
};

[[noreturn]] void on_png_error(png_structp png, png_const_charp message);
void on_png_warning(png_structp png, png_const_charp message);

}  // namespace machine
