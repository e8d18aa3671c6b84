/*
 * Swaps the program's executable for a new ELF image and starts it. `replace_executable` writes
 * the package to a temporary file in the same folder and renames it over the target, removing the
 * temporary file on failure. `relaunch` then spawns the program detached and ends this process.
 */
#include "platform/plugins/updater/linux_install.hpp"

#include "platform/core/detached_spawn.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qel::updater {
namespace {

class UniqueFd {
 public:
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { close(); }
  int get() const { return fd_; }
  int close() {
    int rc = fd_ >= 0 ? ::close(fd_) : 0;
    fd_ = -1;
    return rc;
  }

 private:
  int fd_;
};

// errno is read at the call, so the call must directly follow the failed step.
Error os_error(const std::string& step, const std::filesystem::path& path, int error = errno) {
  return Error{"failed to " + step + " " + path.string() + ": " + std::strerror(error)};
}

bool is_elf(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 4 && bytes[0] == 0x7F && bytes[1] == 'E' && bytes[2] == 'L' && bytes[3] == 'F';
}

Status write_all(int fd, std::span<const std::uint8_t> bytes, const std::filesystem::path& path) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return os_error("write", path);
    bytes = bytes.subspan(static_cast<size_t>(n));
  }
  return ok_status();
}

// The order matters: content, mode and flush are all done before the rename shows the file under
// the executable's name. mkstemp creates it for its owner alone, hence the fchmod.
Status write_replacement(int fd, const std::filesystem::path& temp, const std::filesystem::path& executable,
                         std::span<const std::uint8_t> package) {
  if (auto written = write_all(fd, package, temp); !written) return written;
  if (::fchmod(fd, 0755) != 0) return os_error("mark executable", temp);
  if (::fsync(fd) != 0) return os_error("flush", temp);
  if (::rename(temp.c_str(), executable.c_str()) != 0) return os_error("replace", executable);
  return ok_status();
}

}  // namespace

Status replace_executable(const std::filesystem::path& executable, std::span<const std::uint8_t> package) {
  if (!is_elf(package)) return Error{"invalid updater binary format"};
  const auto folder = executable.parent_path();
  // In the same folder, because a rename cannot cross file systems. For `app` the pattern is
  // `.app.update-XXXXXX`.
  std::string temp_name = (folder / ("." + executable.filename().string() + ".update-XXXXXX")).string();
  UniqueFd fd(::mkstemp(temp_name.data()));
  // Taken after mkstemp, which writes the chosen name over the X's in `temp_name`.
  const std::filesystem::path temp(temp_name);
  if (fd.get() < 0) return os_error("create a file in", folder);
  auto replaced = write_replacement(fd.get(), temp, executable, package);
  fd.close();
  if (!replaced) {
    ::unlink(temp.c_str());
    return replaced;
  }
  // Flushes the rename itself as far as possible; a failure here does not change the result, as
  // the new file is in place.
  UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY));
  if (dir.get() >= 0) ::fsync(dir.get());
  return ok_status();
}

// Returns only when the spawn fails. `args` includes the program name, so an empty list is
// replaced by the executable's path.
Status relaunch(const std::filesystem::path& executable, const std::vector<std::string>& args) {
  auto started = spawn_detached(executable.string(), args.empty() ? std::vector<std::string>{executable.string()} : args);
  if (!started) return started;
  // _Exit runs no destructors or exit handlers and need not flush stdio, so the streams are
  // flushed by hand.
  std::fflush(nullptr);
  std::_Exit(0);
}

}  // namespace qel::updater
