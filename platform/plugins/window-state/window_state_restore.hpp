#pragma once
// What of a saved window state is applied to a window when it is restored.

#include <vector>

#include "platform/plugins/window-state/window_state_file.hpp"

namespace qel {

struct ScreenArea {
  std::int32_t x, y, width, height;
};

struct RestorePlan {
  bool move = false;  // the saved position lies on a screen
  WindowState state;
};

// A window is never restored hidden; a position on no current screen is not restored.
RestorePlan plan_restore(const WindowState& saved, const std::vector<ScreenArea>& screens);

}  // namespace qel
