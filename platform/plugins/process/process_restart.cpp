#include "platform/plugins/process/process_restart.hpp"

#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/core/process_arguments.hpp"

extern char** environ;

namespace qel {

Status spawn_detached(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  int error = posix_spawn(&pid, program.c_str(), nullptr, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) return Error{"cannot start " + program + ": " + std::strerror(error)};
  return ok_status();
}

Status start_new_instance() {
  std::error_code ec;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return Error{"cannot find the running program: " + ec.message()};
  std::vector<std::string> arguments = raw_process_arguments();
  if (arguments.empty()) arguments.push_back(program.string());
  return spawn_detached(program.string(), arguments);
}

}  // namespace qel
