#pragma once
// The window-state facility: the windows of the configured window definition keep their
// size, position, maximized, decorations and full-screen state from run to run, in
// ".window-state.json" under the application's per-user config folder. Its record is the
// WindowStateKeeper.

#include "platform/core/app.hpp"

namespace qel {

Facility window_state_facility();

}  // namespace qel
