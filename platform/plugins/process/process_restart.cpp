/*
 * Describes how to start the running program again: its path from the /proc/self/exe link and its
 * raw arguments, with the path as the sole argument when there are none.
 */
#include "platform/plugins/process/process_restart.hpp"

#include <filesystem>

#include "platform/core/process_arguments.hpp"

namespace qel {

Result<ProgramStart> this_program() {
  std::error_code ec;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return Error{"cannot find the running program: " + ec.message()};
  std::vector<std::string> arguments = raw_process_arguments();
  if (arguments.empty()) arguments.push_back(program.string());
  return ProgramStart{program.string(), std::move(arguments)};
}

}  // namespace qel
