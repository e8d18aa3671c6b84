#include "platform/core/screen_placement.hpp"

#include <algorithm>
#include <cstdint>

namespace qel {
namespace {

// How far the point lies outside the range [start, start + length), 0 inside it.
std::int64_t outside(std::int64_t point, std::int64_t start, std::int64_t length) {
  if (point < start) return start - point;
  const std::int64_t last = start + std::max<std::int64_t>(length, 1) - 1;
  return point > last ? point - last : 0;
}

std::int64_t distance_squared(Position p, const ScreenArea& a) {
  const std::int64_t dx = outside(p.x, a.x, a.width), dy = outside(p.y, a.y, a.height);
  return dx * dx + dy * dy;
}

// The start of a span of `length` inside [start, start + room), as near `wanted` as it goes.
int fit(std::int64_t wanted, std::int64_t length, std::int64_t start, std::int64_t room) {
  const std::int64_t last = std::max(start, start + room - length);
  return static_cast<int>(std::clamp(wanted, start, last));
}

}  // namespace

Position keep_on_screen(Position wanted, Size size, const std::vector<ScreenArea>& screens) {
  if (screens.empty()) return wanted;
  const ScreenArea& home = *std::min_element(screens.begin(), screens.end(), [&](const ScreenArea& a, const ScreenArea& b) {
    return distance_squared(wanted, a) < distance_squared(wanted, b);
  });
  return {fit(wanted.x, size.width, home.x, home.width), fit(wanted.y, size.height, home.y, home.height)};
}

}  // namespace qel
