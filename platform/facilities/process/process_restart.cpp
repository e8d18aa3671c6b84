/*
 * Describes the running process as a program path and argument list, so that it can be started
 * again in the same way.
 */
#include "platform/facilities/process/process_restart.hpp"

#include <filesystem>

#include "platform/core/process_arguments.hpp"
#include "platform/core/running_executable.hpp"

namespace qel {

Result<ProgramStart> this_program() {
  auto found = running_executable();
  if (!found) return Error{found.error()};
  const std::filesystem::path program = found.take();
  std::vector<std::string> arguments = raw_process_arguments();
  // The list begins with the program name, so the path fills that place.
  if (arguments.empty()) arguments.push_back(program.string());
  return ProgramStart{program.string(), std::move(arguments)};
}

}  // namespace qel
