#pragma once
// The update service as the running shell offers it, over the record of the updater
// facility (updater_facility.hpp): the two commands and the background task.

#include "platform/core/app.hpp"

namespace qel {

// Runs on a transfer thread of its own, so that a slow feed holds up no other command.
void check_for_updates_call(App& app, CommandCall& call);
// Main thread: replies null and closes every window first, then installs and restarts.
void install_update_call(App& app, CommandCall& call);

// Starts the background check on a transfer thread; no handle is kept.
void spawn_update_task(App& app);

}  // namespace qel
