/*
 * Converts a floating-point coordinate to 32 bits without an out-of-range cast.
 */
#include "src/commands/window_position.hpp"

#include <cmath>
#include <limits>

namespace qel {

std::int32_t to_physical_coordinate(double value) {
  using Limits = std::numeric_limits<std::int32_t>;
  // NaN would fail both comparisons below and reach the cast, which is undefined for it.
  if (std::isnan(value)) return 0;
  if (value <= static_cast<double>(Limits::min())) return Limits::min();
  if (value >= static_cast<double>(Limits::max())) return Limits::max();
  // -3.7 becomes -3.
  return static_cast<std::int32_t>(std::trunc(value));
}

}  // namespace qel
