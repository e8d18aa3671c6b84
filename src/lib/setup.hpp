#pragma once
// The shell's one-time set-up, run by the platform on the main thread once the window
// "main" exists: further facilities, the managed records, the start-up document, the
// background update task and the native menu bar.

#include <functional>
#include <vector>

#include "platform/core/app.hpp"

namespace qel {

// What set-up registers and starts, replaceable in tests.
struct SetupParts {
  std::vector<Facility> facilities;  // registered in order; the first error ends set-up
  std::function<void(App&)> spawn_update_task;
};

SetupParts shell_setup_parts();
Status run_setup(App& app, SetupParts parts);

Status setup_app(App& app);

}  // namespace qel
