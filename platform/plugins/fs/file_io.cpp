#include "platform/plugins/fs/file_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace qel {
namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closes now, reporting the error that a deferred write may only show here.
  int close() { return ::close(std::exchange(fd_, -1)); }

 private:
  int fd_;
};

Error failure(std::string_view what, const std::string& path, int err = errno) {
  return Error{"failed to " + std::string(what) + " " + path + ": " + std::strerror(err)};
}

std::string temporary_name(const std::string& path) {
  std::random_device random;
  size_t slash = path.rfind('/');
  std::string folder = path.substr(0, slash + 1);
  std::string name = path.substr(slash + 1);
  char suffix[17];
  std::snprintf(suffix, sizeof suffix, "%016llx", (static_cast<unsigned long long>(random()) << 32) | random());
  return folder + "." + name + "." + suffix + ".tmp";
}

Status write_all(int fd, std::string_view bytes, const std::string& path) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return failure("write", path);
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return ok_status();
}

}  // namespace

Result<std::string> read_whole_file(const std::string& path) {
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return failure("open", path);
  std::string bytes;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return failure("read", path);
    if (n == 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  return bytes;
}

Status write_file_atomically(const std::string& path, std::string_view bytes) {
  struct stat existing {};
  const bool exists = ::stat(path.c_str(), &existing) == 0;
  if (exists && !S_ISREG(existing.st_mode)) return Error{"failed to write " + path + ": not a regular file"};

  std::string temporary;
  int raw = -1;
  for (int attempt = 0; attempt < 16 && raw < 0; ++attempt) {
    temporary = temporary_name(path);
    raw = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (raw < 0 && errno != EEXIST) return failure("create a file beside", path);
  }
  if (raw < 0) return failure("create a file beside", path, EEXIST);
  FileDescriptor fd(raw);
  auto discard = [&](Status status) {
    ::unlink(temporary.c_str());
    return status;
  };

  if (exists && ::fchmod(fd.get(), existing.st_mode & 07777) != 0) return discard(failure("keep the mode of", path));
  if (auto written = write_all(fd.get(), bytes, path); !written) return discard(written);
  if (::fsync(fd.get()) != 0) return discard(failure("flush", path));
  if (fd.close() != 0) return discard(failure("close", path));
  if (::rename(temporary.c_str(), path.c_str()) != 0) return discard(failure("replace", path));

  std::string folder = path.substr(0, path.rfind('/') + 1);
  FileDescriptor dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.valid()) ::fsync(dir.get());
  return ok_status();
}

}  // namespace qel
