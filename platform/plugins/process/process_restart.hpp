#pragma once
// Starting the program anew: the same executable with the same arguments.

#include "platform/core/detached_spawn.hpp"

namespace qel {

// Starts a new instance of the running executable with this process's arguments.
Status start_new_instance();

}  // namespace qel
