#pragma once
// The process facility: "restart" asks every window to close, as Quit does, and starts
// the program anew with the same arguments once the last one has gone.

#include "platform/core/app.hpp"
#include "platform/plugins/process/process_restart.hpp"

namespace qel {

// `spawn` starts the new instance (a detached process by default).
Plugin process_plugin(std::function<Status(const ProgramStart&)> spawn = {});

}  // namespace qel
