#include "menu/print_picture.h"
namespace chroma { void print_picture(Context&) {} }
