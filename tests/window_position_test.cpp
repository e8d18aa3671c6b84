/*
 * Checks with a table how double coordinates become 32-bit integers: the fraction is dropped
 * toward zero, values out of range stop at the nearest limit, and NaN gives 0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "src/commands/window_position.hpp"

using namespace qel;

TEST(WindowPosition, TruncatesTowardZeroAndSaturatesTo32Bits) {
  const double inf = std::numeric_limits<double>::infinity();
  // The lowest value is written as -2147483647 - 1 because the literal 2147483648 does not fit a
  // 32-bit int.
  const std::pair<double, std::int32_t> table[] = {
      {130.9, 130},
      {-20.5, -20},
      {-0.9, 0},
      {0, 0},
      {30, 30},
      {1e12, 2147483647},
      {-1e12, -2147483647 - 1},
      {2147483647.0, 2147483647},
      {2147483647.9, 2147483647},
      {2147483648.0, 2147483647},
      {-2147483648.0, -2147483647 - 1},
      {-2147483648.7, -2147483647 - 1},
      {-2147483647.5, -2147483647},
      {inf, 2147483647},
      {-inf, -2147483647 - 1},
      {std::nan(""), 0},
  };
  for (const auto& [value, expected] : table) EXPECT_EQ(to_physical_coordinate(value), expected) << value;
  EXPECT_EQ(to_physical_position(130.9, -20.5), (PhysicalPosition{130, -20}));
}
