/*
 * Reads whole regular files and replaces their content. Files and folders are opened through
 * `open_without_links`, and the type of a file is checked before its content is touched. A write
 * normally goes to a temporary file that is renamed over the target, with both names resolved in
 * one open folder descriptor. An existing file that may be written but not replaced goes to
 * `write_in_place` instead. Descriptors close themselves on every early return.
 */
#include "platform/plugins/fs/file_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <random>

#include "platform/core/call_body.hpp"
#include "platform/plugins/fs/link_free_open.hpp"

namespace qel {
namespace {

// Sole owner of a descriptor, with -1 for none. A move or `close` leaves -1 behind, so no
// descriptor is closed twice.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closes now, reporting the error that a deferred write may only show here.
  int close() { return ::close(std::exchange(fd_, -1)); }

 private:
  int fd_;
};

// The default argument reads errno at the call, so a call has to come right after the system call
// that failed.
Error failure(std::string_view what, const std::string& path, int err = errno) {
  return Error{"failed to " + std::string(what) + " " + path + ": " + std::strerror(err)};
}

// Two 32-bit draws fill 16 hex digits, and the 17th char holds the terminator. `a.txt` becomes
// `.a.txt.`, the digits, then `.tmp`.
std::string temporary_name(const std::string& name) {
  std::random_device random;
  char suffix[17];
  std::snprintf(suffix, sizeof suffix, "%016llx", (static_cast<unsigned long long>(random()) << 32) | random());
  return "." + name + "." + suffix + ".tmp";
}

// Keeps its own offset from the start of the file, so a short write goes on where it stopped: if 6
// of 10 bytes are taken, the last 4 go to offset 6.
Status write_all(int fd, std::string_view bytes, const std::string& path) {
  off_t offset = 0;
  while (!bytes.empty()) {
    ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return failure("write", path);
    bytes.remove_prefix(static_cast<size_t>(n));
    offset += n;
  }
  return ok_status();
}

const char* kind_of(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISLNK(mode)) return "a symbolic link";
  return "not a regular file";
}

Error not_regular(std::string_view what, const std::string& path, mode_t mode) {
  return Error{"failed to " + std::string(what) + " " + path + ": it is " + kind_of(mode) + ", not a regular file"};
}

// Opens a regular file and nothing else, and never waits doing so: a pipe, socket or
// device is refused on a look at it before the open, and on what the open reached.
Result<FileDescriptor> open_regular_file(const std::string& path, int flags, std::string_view what) {
  struct stat st {};
  {
    // O_PATH only locates the file without opening it for I/O, so looking at a pipe or device
    // neither waits nor sets anything off.
    FileDescriptor probe(open_without_links(path, O_PATH));
    if (!probe.valid() || ::fstat(probe.get(), &st) != 0) return failure("open", path);
    if (!S_ISREG(st.st_mode)) return not_regular(what, path, st.st_mode);
  }
  // The path may lead elsewhere by now, so the type is checked again below. O_NONBLOCK keeps a
  // pipe from blocking the open, and O_NOCTTY keeps a terminal from becoming the controlling one.
  FileDescriptor fd(open_without_links(path, flags | O_NONBLOCK | O_NOCTTY));
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0) return failure("open", path);
  if (!S_ISREG(st.st_mode)) return not_regular(what, path, st.st_mode);
  return fd;
}

// For a file the user may write but not replace (the folder is not theirs to change, or
// the file belongs to someone else): the new content goes into the file itself.
Status write_in_place(const std::string& path, std::string_view bytes) {
  // Opened without O_TRUNC, so the old content is still there if making room fails.
  auto opened = open_regular_file(path, O_WRONLY, "write");
  if (!opened) return Error{opened.error()};
  FileDescriptor fd = opened.take();
  // Room first, so that a full disk leaves the old content whole.
  if (::fallocate(fd.get(), 0, 0, static_cast<off_t>(bytes.size())) != 0 && errno != EOPNOTSUPP && errno != EINVAL)
    return failure("make room in", path);
  // Empty `bytes` get this far too: fallocate answers a zero length with EINVAL, which is let
  // through, and the ftruncate below empties the file.
  if (auto written = write_all(fd.get(), bytes, path); !written) return written;
  // Cuts off what is left of a longer old content: 40 new bytes over 100 old ones leave a file of
  // 100 until here.
  if (::ftruncate(fd.get(), static_cast<off_t>(bytes.size())) != 0) return failure("write", path);
  if (::fsync(fd.get()) != 0) return failure("flush", path);
  if (fd.close() != 0) return failure("close", path);
  return ok_status();
}

}  // namespace

Result<std::string> read_whole_file(const std::string& path) {
  auto opened = open_regular_file(path, O_RDONLY, "read");
  if (!opened) return Error{opened.error()};
  FileDescriptor fd = opened.take();
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return failure("read", path);
  const auto too_large = [&] { return Error{"failed to read " + path + ": " + reply_too_large("the file")}; };
  // Refused by its reported size before any memory is taken. The loop checks again, because a file
  // can grow or report less than it yields.
  if (static_cast<std::uintmax_t>(st.st_size) > kMaxReplyBody) return too_large();
  // Room for what the file holds now and some more, so that the end is seen without a copy.
  std::string bytes(static_cast<size_t>(st.st_size) + 65536, '\0');
  size_t used = 0;
  for (;;) {
    // Keeps the read length above zero, so that a result of 0 can only mean the end of the file. A
    // steady file of 1000 bytes gets a buffer of 66536 and ends on the second read.
    if (used == bytes.size()) bytes.resize(bytes.size() * 2);
    ssize_t n = ::read(fd.get(), bytes.data() + used, bytes.size() - used);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return failure("read", path);
    used += static_cast<size_t>(n);
    if (used > kMaxReplyBody) return too_large();
    if (n == 0) break;
  }
  bytes.resize(used);
  return bytes;
}

Status write_file_atomically(const std::string& path, std::string_view bytes) {
  const size_t slash = path.rfind('/');
  // Needs a slash with a name after it. `/notes.txt` gives the folder `/` and the name
  // `notes.txt`.
  if (slash == std::string::npos || slash + 1 == path.size()) return Error{"failed to write " + path + ": not a file path"};
  const std::string folder_path = slash == 0 ? "/" : path.substr(0, slash);
  const std::string name = path.substr(slash + 1);
  FileDescriptor folder(open_without_links(folder_path, O_RDONLY | O_DIRECTORY));
  if (!folder.valid()) return failure("open the folder of", path);

  struct stat existing {};
  // A symbolic link is seen as itself here and then refused as not regular.
  const bool exists = ::fstatat(folder.get(), name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
  if (exists) {
    if (!S_ISREG(existing.st_mode)) return not_regular("write", path, existing.st_mode);
    // A rename needs no write permission on the file it replaces, so a read-only file has to be
    // refused explicitly.
    if (::faccessat(folder.get(), name.c_str(), W_OK, AT_EACCESS) != 0) return failure("write", path);
    // The replacement would belong to the current user, so only that user's own file is replaced,
    // and only where the folder can be written and searched.
    const bool replaceable =
        existing.st_uid == ::geteuid() && ::faccessat(folder.get(), ".", W_OK | X_OK, AT_EACCESS) == 0;
    if (!replaceable) return write_in_place(path, bytes);
  }

  std::string temporary;
  int raw = -1;
  // O_EXCL never takes over an existing file. Only a name clash leads to another try, with a new
  // random name.
  for (int attempt = 0; attempt < 16 && raw < 0; ++attempt) {
    temporary = temporary_name(name);
    raw = ::openat(folder.get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (raw < 0 && errno != EEXIST) return failure("create a file beside", path);
  }
  if (raw < 0) return failure("create a file beside", path, EEXIST);
  FileDescriptor fd(raw);
  // The status is built before this runs, so the unlink cannot disturb the errno it reports.
  auto discard = [&](Status status) {
    ::unlinkat(folder.get(), temporary.c_str(), 0);
    return status;
  };

  // Set before the rename, so the target's name never shows the new content with another mode. The
  // mask drops the file type bits.
  if (exists && ::fchmod(fd.get(), existing.st_mode & 07777) != 0) return discard(failure("keep the mode of", path));
  if (auto written = write_all(fd.get(), bytes, path); !written) return discard(written);
  // Flushed before the rename, so that after a crash the name does not lead to content that never
  // reached the disk.
  if (::fsync(fd.get()) != 0) return discard(failure("flush", path));
  if (fd.close() != 0) return discard(failure("close", path));
  // The rename is the moment the new content takes effect. The folder flush after it goes
  // unchecked, since the replacement already stands.
  if (::renameat(folder.get(), temporary.c_str(), folder.get(), name.c_str()) != 0) return discard(failure("replace", path));
  ::fsync(folder.get());
  return ok_status();
}

}  // namespace qel
