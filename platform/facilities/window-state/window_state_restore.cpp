/*
 * Decides which parts of a saved window state still suit the current screens. plan_restore looks
 * for the first area that holds the window's top-left band, then checks the saved size against
 * that area, or against the first one in the list when none holds the band.
 */
#include "platform/facilities/window-state/window_state_restore.hpp"

#include <algorithm>

namespace qel {
namespace {

std::int64_t right_of(const ScreenArea& a) { return std::int64_t{a.x} + a.width; }
std::int64_t bottom_of(const ScreenArea& a) { return std::int64_t{a.y} + a.height; }

// The window's top-left band, title bar and menu, lies inside the area.
bool reachable(const WindowState& s, const ScreenArea& area) {
  // A window narrower than the band needs only its own width inside. On an area from 0 to 1920, an
  // 800-wide window passes at x 1520 (1520 + 400 = 1920) and fails at 1521.
  const std::int64_t band_width = std::min(s.width, kReachableBandWidth);
  const std::int64_t band_height = std::min(s.height, kReachableBandHeight);
  return s.x >= area.x && s.y >= area.y && s.x + band_width <= right_of(area) && s.y + band_height <= bottom_of(area);
}

bool fits(const WindowState& s, const ScreenArea& area) { return s.width <= area.width && s.height <= area.height; }

}  // namespace

RestorePlan plan_restore(const WindowState& saved, const std::vector<ScreenArea>& screens) {
  // The state keeps the saved position and size even when they are not to be applied, so the two
  // flags must be read with it.
  RestorePlan plan{false, false, saved};
  plan.state.visible = true;
  if (screens.empty()) return plan;
  auto home = std::find_if(screens.begin(), screens.end(), [&](const ScreenArea& a) { return reachable(saved, a); });
  plan.move = home != screens.end();
  plan.resize = fits(saved, plan.move ? *home : screens.front());
  return plan;
}

}  // namespace qel
