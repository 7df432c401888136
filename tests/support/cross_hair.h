#pragma once
// Where the cross-hair inverts points around its centre, away from the
// picture's edges: four points out in each direction and the four diagonal
// neighbours; the centre itself is left alone.

#include <array>
#include <utility>

namespace testing_support {

inline constexpr std::array<std::pair<int, int>, 20> CROSS_HAIR_OFFSETS{{
    {0, -1}, {0, 1}, {-1, 0}, {1, 0}, {0, -2}, {0, 2}, {-2, 0}, {2, 0}, {0, -3}, {0, 3},
    {-3, 0}, {3, 0}, {0, -4}, {0, 4}, {-4, 0}, {4, 0}, {-1, -1}, {-1, 1}, {1, 1}, {1, -1},
}};

}  // namespace testing_support
