#pragma once
#include "control/context.h"
namespace chroma { void print_picture(Context& ctx); }
