#pragma once
// What of a saved window state is applied to a window when it is restored.

#include <vector>

#include "platform/core/runtime.hpp"
#include "platform/facilities/window-state/window_state_file.hpp"

namespace qel {

// The top band of a window that must lie on a screen: the title bar and the menu bar, as far
// as the menu's own items reach.
inline constexpr std::int32_t kReachableBandHeight = 80;
inline constexpr std::int32_t kReachableBandWidth = 400;

struct RestorePlan {
  bool move = false;    // the saved position keeps the title bar and the menu on a screen
  bool resize = false;  // the saved size fits the work area the window is shown in
  WindowState state;
};

// A window is never restored hidden; a position or a size that does not fit the current
// screens is not restored. The first area is the primary monitor's.
RestorePlan plan_restore(const WindowState& saved, const std::vector<ScreenArea>& screens);

}  // namespace qel
