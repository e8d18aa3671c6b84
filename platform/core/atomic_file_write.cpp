#include "platform/core/atomic_file_write.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace qel {
namespace {

Error system_error(const std::string& what, const std::filesystem::path& path) {
  return Error{what + " " + path.string() + ": " + std::strerror(errno)};
}

// Read without changing it: umask() would alter it for every thread for a moment.
mode_t current_umask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with("Umask:")) return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
  return 022;
}

class TemporaryFile {
 public:
  explicit TemporaryFile(const std::filesystem::path& target) {
    std::string name = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    fd_ = mkstemp(buffer.data());
    if (fd_ >= 0) path_ = buffer.data();
  }
  ~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  int close() {
    int result = ::close(fd_);
    fd_ = -1;
    return result;
  }
  void keep() { path_.clear(); }

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace

Status write_file_atomically(const std::filesystem::path& path, std::string_view bytes) {
  TemporaryFile temp(path);
  if (temp.fd() < 0) return system_error("cannot create a temporary file beside", path);
  // The file keeps its permissions; a new one gets the usual ones for the user's umask.
  struct stat existing;
  mode_t mode;
  if (::stat(path.c_str(), &existing) == 0) {
    mode = existing.st_mode & 07777;
  } else {
    mode = 0666 & ~current_umask();
  }
  if (::fchmod(temp.fd(), mode) != 0) return system_error("cannot set the permissions of", temp.path());
  while (!bytes.empty()) {
    ssize_t written = ::write(temp.fd(), bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return system_error("cannot write", temp.path());
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  if (::fsync(temp.fd()) != 0) return system_error("cannot flush", temp.path());
  if (temp.close() != 0) return system_error("cannot close", temp.path());
  if (::rename(temp.path().c_str(), path.c_str()) != 0) return system_error("cannot replace", path);
  temp.keep();
  return ok_status();
}

}  // namespace qel
