#include "platform/facilities/fs/file_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/core/atomic_file_write.hpp"
#include "platform/core/call_body.hpp"
#include "platform/core/file_descriptor.hpp"
#include "platform/facilities/fs/link_free_open.hpp"

namespace qel {
namespace {

Error failure(std::string_view what, const std::string& path, int err = errno) {
  return Error{"failed to " + std::string(what) + " " + path + ": " + std::strerror(err)};
}

// Opens a regular file and nothing else, and never waits doing so: a pipe, socket or
// device is refused on a look at it before the open, and on what the open reached.
Result<FileDescriptor> open_regular_file(const std::string& path, int flags, std::string_view what) {
  struct stat st {};
  {
    FileDescriptor probe(open_without_links(path, O_PATH));
    if (!probe.valid() || ::fstat(probe.get(), &st) != 0) return failure("open", path);
    if (!S_ISREG(st.st_mode)) return not_a_regular_file(what, path, st.st_mode);
  }
  FileDescriptor fd(open_without_links(path, flags | O_NONBLOCK | O_NOCTTY));
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0) return failure("open", path);
  if (!S_ISREG(st.st_mode)) return not_a_regular_file(what, path, st.st_mode);
  return fd;
}

}  // namespace

Result<std::string> read_whole_file(const std::string& path) {
  auto opened = open_regular_file(path, O_RDONLY, "read");
  if (!opened) return Error{opened.error()};
  FileDescriptor fd = opened.take();
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return failure("read", path);
  const auto too_large = [&] { return Error{"failed to read " + path + ": " + reply_too_large("the file")}; };
  if (static_cast<std::uintmax_t>(st.st_size) > kMaxReplyBody) return too_large();
  // Room for what the file holds now and some more, so that the end is seen without a copy.
  std::string bytes(static_cast<size_t>(st.st_size) + 65536, '\0');
  size_t used = 0;
  for (;;) {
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

Status write_file_without_links(const std::string& path, std::string_view bytes, const WriteOptions& options) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash + 1 == path.size()) return Error{"failed to write " + path + ": not a file path"};
  const std::string folder_path = slash == 0 ? "/" : path.substr(0, slash);
  FileDescriptor folder(open_without_links(folder_path, O_RDONLY | O_DIRECTORY));
  if (!folder.valid()) return failure("open the folder of", path);
  return write_file_atomically_at(folder.get(), path.substr(slash + 1), path, bytes, options);
}

}  // namespace qel
