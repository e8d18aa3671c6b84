/*
 * Finds the running program's own executable by reading the /proc/self/exe link, and gives an
 * error on Windows or when that read fails.
 */
#include "platform/core/running_executable.hpp"

namespace qel {

Result<std::filesystem::path> running_executable() {
#ifdef _WIN32
  return Error{"cannot find the running program: not supported here"};
#else
  std::error_code ec;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return Error{"cannot find the running program: " + ec.message()};
  return path;
#endif
}

}  // namespace qel
