#pragma once
// The process facility: "restart" asks every window to close, as Quit does, and starts
// the program anew with the same arguments once the last one has gone.

#include "platform/core/app.hpp"
#include "platform/facilities/process/process_restart.hpp"

namespace qel {

// `spawn` starts the new instance (a detached process by default).
Facility process_facility(std::function<Status(const ProgramStart&)> spawn = {});

}  // namespace qel
