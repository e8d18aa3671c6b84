#include "platform/facilities/updater/linux_install.hpp"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/core/atomic_file_write.hpp"
#include "platform/core/detached_spawn.hpp"
#include "platform/core/file_descriptor.hpp"

namespace qel::updater {
namespace {

Error os_error(const std::string& step, const std::filesystem::path& path, int error = errno) {
  return Error{"failed to " + step + " " + path.string() + ": " + std::strerror(error)};
}

bool is_elf(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 4 && bytes[0] == 0x7F && bytes[1] == 'E' && bytes[2] == 'L' && bytes[3] == 'F';
}

}  // namespace

Status replace_executable(const std::filesystem::path& executable, std::span<const std::uint8_t> package) {
  if (!is_elf(package)) return Error{"invalid updater binary format"};
  const auto folder = executable.parent_path();
  FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.valid()) return os_error("create a file in", folder);
  const std::string_view bytes(reinterpret_cast<const char*>(package.data()), package.size());
  return write_file_atomically_at(dir.get(), executable.filename().string(), executable.string(), bytes, 0755);
}

Status relaunch(const std::filesystem::path& executable, const std::vector<std::string>& args) {
  auto started = spawn_detached(executable.string(), args.empty() ? std::vector<std::string>{executable.string()} : args);
  if (!started) return started;
  std::fflush(nullptr);
  std::_Exit(0);
}

}  // namespace qel::updater
