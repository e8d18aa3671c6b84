/*
 * Launches a program through posix_spawn in a new session and reports only whether the start
 * succeeded.
 */
#include "platform/core/detached_spawn.hpp"

#include <spawn.h>

#include <cstring>

extern char** environ;

namespace qel {

Status spawn_detached(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  // The pointers borrow from `arguments`, which outlives the spawn call; the cast only suits the C
  // signature.
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  // The error code is the return value, and `program` is not searched for in PATH.
  int error = posix_spawn(&pid, program.c_str(), nullptr, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) return Error{"failed to start " + program + ": " + std::strerror(error)};
  return ok_status();
}

}  // namespace qel
