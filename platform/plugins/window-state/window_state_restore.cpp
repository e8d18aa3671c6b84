#include "platform/plugins/window-state/window_state_restore.hpp"

#include <algorithm>

namespace qel {
namespace {

// The window's title bar area must be reachable: its top edge lies inside a screen.
bool reachable(const WindowState& s, const ScreenArea& screen) {
  std::int64_t left = std::max<std::int64_t>(s.x, screen.x);
  std::int64_t right = std::min<std::int64_t>(std::int64_t{s.x} + s.width, std::int64_t{screen.x} + screen.width);
  return right - left > 0 && s.y >= screen.y && s.y < std::int64_t{screen.y} + screen.height;
}

}  // namespace

RestorePlan plan_restore(const WindowState& saved, const std::vector<ScreenArea>& screens) {
  RestorePlan plan{false, saved};
  plan.state.visible = true;
  plan.move = std::any_of(screens.begin(), screens.end(), [&](const ScreenArea& s) { return reachable(saved, s); });
  return plan;
}

}  // namespace qel
