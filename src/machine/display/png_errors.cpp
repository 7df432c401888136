/*
 * Keeps libpng's error text for the caller, cut to 255 characters, before the jump abandons the
 * failing call.
 */
#include "machine/display/png_errors.h"

#include <cstdio>

namespace machine {

void on_png_error(png_structp png, png_const_charp message) {
    auto* error = static_cast<PngError*>(png_get_error_ptr(png));
    std::snprintf(error->message, sizeof error->message, "%s", message);
    png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

}  // namespace machine
