#pragma once
// The shell's one-time set-up, run by the platform on the main thread once the window
// "main" exists: the facilities that start only then, the managed records, the start-up
// document, the background update task and the native menu bar.

#include <functional>
#include <vector>

#include "platform/core/app.hpp"

namespace qel {

// What set-up registers and starts, replaceable in tests.
struct SetupParts {
  std::vector<Facility> facilities;  // registered in order; the first error ends set-up
  std::function<void(App&)> spawn_update_task;
};

Status run_setup(App& app, SetupParts parts);

// The setup hook, which registers `facilities` first (the start-up chain, src/shell/run.cpp,
// names them).
SetupHook setup_app(std::vector<Facility> facilities);

}  // namespace qel
