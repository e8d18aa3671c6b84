#pragma once
// The process facility: "restart" asks every window to close, as Quit does, and starts
// the program anew with the same arguments once the last one has gone.

#include "platform/core/app.hpp"
#include "platform/facilities/process/process_restart.hpp"

namespace qel {

// `spawn` starts the new instance (a detached process by default), once the application
// has been released.
Facility process_facility(std::function<Status(const ProgramStart&)> spawn = {});

// The close round of a restart, for any command that ends the process to start it anew:
// replies null to the call, then asks every window to close. `at_end` runs as the loop ends,
// only if every window asked let itself close (RestartRound); main thread.
void restart_after_closing(App& app, CommandCall& call, std::function<void()> at_end);

}  // namespace qel
