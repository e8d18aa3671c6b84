/*
 * Checks an update package and the folder it will go to, swaps it in for the executable, and can
 * start the result. The room check leaves no file behind, and the replacement goes through an
 * atomic write, so the old executable is not edited in place.
 */
#include "platform/facilities/updater/linux_install.hpp"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/core/atomic_file_write.hpp"
#include "platform/core/detached_spawn.hpp"
#include "platform/core/file_descriptor.hpp"

namespace qel::updater {
namespace {

// The default argument reads errno at the point of the call, so call this straight after the
// failed step.
Error os_error(const std::string& step, const std::filesystem::path& path, int error = errno) {
  return Error{"failed to " + step + " " + path.string() + ": " + std::strerror(error)};
}

}  // namespace

Status check_executable(std::span<const std::uint8_t> package) {
  // The size test comes first, so a package under four bytes is rejected without reading past its
  // end.
  const bool elf = package.size() >= 4 && package[0] == 0x7F && package[1] == 'E' && package[2] == 'L' && package[3] == 'F';
  if (!elf) return Error{"invalid updater binary format"};
  return ok_status();
}

Status check_room_beside(const std::filesystem::path& executable, std::size_t bytes) {
  const auto folder = executable.parent_path();
  // An unnamed file, gone when it is closed; a file system without them gets a named one.
  FileDescriptor probe(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
  // EISDIR is what kernels that do not know O_TMPFILE return. Other errors, such as a folder
  // without write permission, skip the fallback.
  if (!probe.valid() && (errno == EOPNOTSUPP || errno == EISDIR)) {
    std::string name = (folder / ".update-probe-XXXXXX").string();
    probe = FileDescriptor(::mkostemp(name.data(), O_CLOEXEC));
    // Unlinked at once: the open descriptor still serves fstatvfs, and the file disappears when it
    // closes.
    if (probe.valid()) ::unlink(name.c_str());
  }
  if (!probe.valid()) return os_error("create a file in", folder);
  struct statvfs space {};
  if (::fstatvfs(probe.get(), &space) != 0) return os_error("read the free space of", folder);
  // f_bavail counts the blocks open to unprivileged users, in units of f_frsize: 1000 blocks of
  // 4096 bytes give 4096000.
  const auto free_bytes = static_cast<unsigned long long>(space.f_bavail) * space.f_frsize;
  if (free_bytes < bytes)
    return Error{"not enough room in " + folder.string() + " for the update: it needs " + std::to_string(bytes) +
                 " bytes, " + std::to_string(free_bytes) + " are free"};
  return ok_status();
}

Status replace_executable(const std::filesystem::path& executable, std::span<const std::uint8_t> package) {
  // Checked again here, so a package that is not ELF cannot replace the executable even if the
  // caller skipped the check.
  if (auto checked = check_executable(package); !checked) return checked;
  const auto folder = executable.parent_path();
  FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.valid()) return os_error("create a file in", folder);
  const std::string_view bytes(reinterpret_cast<const char*>(package.data()), package.size());
  return write_file_atomically_at(dir.get(), executable.filename().string(), executable.string(), bytes, 0755);
}

Status relaunch(const std::filesystem::path& executable, const std::vector<std::string>& args) {
  // An empty list becomes the executable's path alone, since the first argument is the program
  // name.
  return spawn_detached(executable.string(), args.empty() ? std::vector<std::string>{executable.string()} : args);
}

}  // namespace qel::updater
