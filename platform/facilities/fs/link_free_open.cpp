/*
 * Opens a path while refusing symbolic links in every part of it. A path with a ".." component is
 * turned down first; then openat2 lets the kernel check the whole path in one call, and when that
 * call is missing or forbidden the path is walked folder by folder with O_NOFOLLOW. Both ways
 * return a descriptor that the caller must close, or -1 with errno set.
 */
#include "platform/facilities/fs/link_free_open.hpp"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/core/file_descriptor.hpp"

namespace qel {
namespace {

// A resolved path holds no "..": one that does was not judged as it stands.
bool steps_up(const std::string& path) {
  for (size_t at = path.find(".."); at != std::string::npos; at = path.find("..", at + 1))
    if ((at == 0 || path[at - 1] == '/') && (at + 2 == path.size() || path[at + 2] == '/')) return true;
  return false;
}

}  // namespace

int open_without_links(const std::string& path, int flags, mode_t mode) {
  if (steps_up(path)) {
    errno = EXDEV;
    return -1;
  }
#ifdef SYS_openat2
  open_how how{};
  how.flags = static_cast<unsigned long long>(flags | O_CLOEXEC);
  // openat2 fails with EINVAL on a mode given without file creation. O_TMPFILE shares bits with
  // O_DIRECTORY, so all its bits are compared.
  how.mode = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode : 0;
  how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  for (;;) {
    long fd = ::syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how);
    if (fd >= 0) return static_cast<int>(fd);
    if (errno == EINTR || errno == EAGAIN) continue;  // EAGAIN: a rename raced the lookup
    if (errno != ENOSYS && errno != EPERM) return -1;  // EPERM: a sandbox forbids the call
    break;
  }
#endif
  return open_without_links_by_component(path, flags, mode);
}

int open_without_links_by_component(const std::string& path, int flags, mode_t mode) {
  if (path.empty() || path[0] != '/' || steps_up(path)) {
    errno = path.starts_with('/') ? EXDEV : EINVAL;
    return -1;
  }
  FileDescriptor folder(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) return -1;
  size_t start = 1;
  for (;;) {
    size_t end = path.find('/', start);
    std::string name = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // In "/a/b/" only slashes follow b, so b is the leaf and is opened with the caller's flags;
    // "/" gives an empty name and opens the root as ".".
    bool last = end == std::string::npos || path.find_first_not_of('/', end) == std::string::npos;
    if (last) {
      const char* leaf = name.empty() ? "." : name.c_str();
      return ::openat(folder.get(), leaf, flags | O_NOFOLLOW | O_CLOEXEC, mode);
    }
    if (!name.empty() && name != ".") {
      int next = ::openat(folder.get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (next < 0) return -1;
      folder = FileDescriptor(next);
    }
    start = end + 1;
  }
}

}  // namespace qel
