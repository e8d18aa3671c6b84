#pragma once
// The update service as the running shell offers it: the updater facility registered by
// the setup hook, the two commands and the background task.

#include "platform/core/app.hpp"

namespace qel {

// Reads the updater's configuration and keeps it as a managed record for the commands and
// the task.
Facility updater_facility();

// Runs on a transfer thread of its own, so that a slow feed holds up no other command.
void check_for_updates_call(App& app, CommandCall& call);
// Main thread: replies null and closes every window first, then installs and restarts.
void install_update_call(App& app, CommandCall& call);

// Starts the background check on a transfer thread; no handle is kept.
void spawn_update_task(App& app);

}  // namespace qel
