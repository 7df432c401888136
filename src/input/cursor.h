#pragma once
// The cursor and the markers are drawn into the picture, which is raster
// work: raster/cursor_drawing.h. This header stands for it until the edit
// loop and its keys include that one themselves.

#include "raster/cursor_drawing.h"
