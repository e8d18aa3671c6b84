#pragma once
// Starting the program anew: the same executable with the same arguments, in a session of
// its own so that it outlives this process.

#include <string>
#include <vector>

#include "platform/core/result.hpp"

namespace qel {

// Starts `program` with `arguments` (the first naming the program) and does not wait.
Status spawn_detached(const std::string& program, const std::vector<std::string>& arguments);

// Starts a new instance of the running executable with this process's arguments.
Status start_new_instance();

}  // namespace qel
