#include "platform/plugins/process/process_restart.hpp"

#include <filesystem>

#include "platform/core/process_arguments.hpp"

namespace qel {

Status start_new_instance() {
  std::error_code ec;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return Error{"cannot find the running program: " + ec.message()};
  std::vector<std::string> arguments = raw_process_arguments();
  if (arguments.empty()) arguments.push_back(program.string());
  return spawn_detached(program.string(), arguments);
}

}  // namespace qel
