#pragma once
// Starting the program anew: the same executable with the same arguments.

#include <string>
#include <vector>

#include "platform/core/detached_spawn.hpp"

namespace qel {

struct ProgramStart {
  std::string program;
  std::vector<std::string> arguments;
};

// How the running executable was started: its file and this process's arguments.
Result<ProgramStart> this_program();

}  // namespace qel
