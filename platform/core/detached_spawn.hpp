#pragma once
// Starting a program in a session of its own, so that it outlives this process.

#include <string>
#include <vector>

#include "platform/core/result.hpp"

namespace qel {

// Starts `program` with `arguments` (the first naming the program) and does not wait.
Status spawn_detached(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace qel
