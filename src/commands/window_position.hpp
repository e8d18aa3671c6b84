#pragma once
// The screen position a document window is moved to, in physical pixels.

#include <cstdint>

namespace qel {

struct PhysicalPosition {
  std::int32_t x;
  std::int32_t y;

  bool operator==(const PhysicalPosition&) const = default;
};

// Truncates toward zero and saturates to the 32-bit range; NaN gives 0.
std::int32_t to_physical_coordinate(double value);

inline PhysicalPosition to_physical_position(double x, double y) {
  return {to_physical_coordinate(x), to_physical_coordinate(y)};
}

}  // namespace qel
