#pragma once
// The figure modes of the edit screen: Dot, Line, Box and Circle, each in a
// normal form and, with Repeat, a chained one (lines end to end, boxes on one
// corner, circles about one centre). The edit loop calls a handler once the
// mode's points are in, with the shapes off the picture; the handler draws,
// puts the cursor back and says how many points the next figure needs. The
// handlers are named with the table of the modes (control/mode_table.h).

#include "control/mode_table.h"
