#include "platform/core/atomic_file_write.hpp"

#include "platform/core/file_descriptor.hpp"
#include "platform/core/unfinished_saves.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <utility>

namespace qel {
namespace {

Error failure(std::string_view what, const std::string& path, int err = errno) {
  return Error{"failed to " + std::string(what) + " " + path + ": " + std::strerror(err)};
}

const char* kind_of(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISLNK(mode)) return "a symbolic link";
  return "not a regular file";
}

}  // namespace

Error not_a_regular_file(std::string_view what, const std::string& path, mode_t mode) {
  return Error{"failed to " + std::string(what) + " " + path + ": it is " + kind_of(mode) + ", not a regular file"};
}

namespace {

Error not_regular(const std::string& path, mode_t mode) { return not_a_regular_file("write", path, mode); }

constexpr std::size_t kSuffixDigits = 16;

std::string temporary_name(const std::string& name) {
  std::random_device random;
  char suffix[kSuffixDigits + 1];
  std::snprintf(suffix, sizeof suffix, "%016llx", (static_cast<unsigned long long>(random()) << 32) | random());
  return "." + name + "." + suffix + ".tmp";
}

// Whether `entry` is a temporary name that a write of `name` makes.
bool is_temporary_of(std::string_view entry, const std::string& name) {
  const std::size_t head = name.size() + 2, tail = 4;
  if (entry.size() != head + kSuffixDigits + tail || entry[0] != '.' || entry.substr(1, name.size()) != name ||
      entry[head - 1] != '.' || entry.substr(head + kSuffixDigits) != ".tmp")
    return false;
  return entry.substr(head, kSuffixDigits).find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// Removes the temporary files of writes of `name` that were cut short: the user's own regular
// files that no running write holds locked.
void remove_left_over_temporaries(int folder, const std::string& name) {
  int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0) return;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(listed), &::closedir);
  if (!dir) return void(::close(listed));
  while (const dirent* entry = ::readdir(dir.get())) {
    if (!is_temporary_of(entry->d_name, name)) continue;
    FileDescriptor fd(::openat(folder, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st {};
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) ::unlinkat(folder, entry->d_name, 0);
  }
}

// Written a piece at a time, each piece sent on to the disk as soon as it is in, so that the
// flush after the last one waits for little more than that piece.
Status write_all(int fd, std::string_view bytes, const std::string& path, const std::function<void()>& after_piece) {
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  off_t offset = 0;
  while (!bytes.empty()) {
    ssize_t n = ::pwrite(fd, bytes.data(), std::min(bytes.size(), kPiece), offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return failure("write", path);
    ::sync_file_range(fd, offset, n, SYNC_FILE_RANGE_WRITE);
    bytes.remove_prefix(static_cast<size_t>(n));
    offset += n;
    if (after_piece) after_piece();
  }
  return ok_status();
}

// For a file the user may write but not replace: the new content goes into the file itself,
// opened without following a link and without waiting on what is not a regular file. A copy
// of it is kept whole on disk first, and stays when the write fails once it has begun.
Status write_in_place(int folder, const std::string& name, const std::string& path, std::string_view bytes,
                      const WriteOptions& options) {
  FileDescriptor fd(::openat(folder, name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat st {};
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0) return failure("open", path);
  if (!S_ISREG(st.st_mode)) return not_regular(path, st.st_mode);
  std::optional<KeptCopy> copy;
  if (options.copies) {
    options.copies->forget(path);
    auto kept = options.copies->keep(path, bytes, options.after_piece);
    if (!kept) return Error{"failed to write " + path + ": no copy of the new content could be kept first (" + kept.error() + ")"};
    copy.emplace(kept.take());
  }
  // Room first, so that a full disk leaves the old content whole.
  if (::fallocate(fd.get(), 0, 0, static_cast<off_t>(bytes.size())) != 0 && errno != EOPNOTSUPP && errno != EINVAL) {
    Error error = failure("make room in", path);
    if (copy) copy->discard();
    return error;
  }
  auto cut_short = [&](Error error) {
    if (copy) error.message += ". A complete copy of the new content is kept in " + copy->path().string();
    return error;
  };
  if (auto written = write_all(fd.get(), bytes, path, options.after_piece); !written) return cut_short(Error{written.error()});
  if (::ftruncate(fd.get(), static_cast<off_t>(bytes.size())) != 0) return cut_short(failure("write", path));
  if (::fsync(fd.get()) != 0) return cut_short(failure("flush", path));
  if (fd.close() != 0) return cut_short(failure("close", path));
  if (copy) copy->discard();
  return ok_status();
}

}  // namespace

Status write_file_atomically_at(int folder, const std::string& name, const std::string& path, std::string_view bytes,
                                std::optional<mode_t> mode) {
  return write_file_atomically_at(folder, name, path, bytes, WriteOptions{mode});
}

Status write_file_atomically_at(int folder, const std::string& name, const std::string& path, std::string_view bytes,
                                const WriteOptions& options) {
  struct stat existing {};
  const bool exists = ::fstatat(folder, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
  if (exists) {
    if (!S_ISREG(existing.st_mode)) return not_regular(path, existing.st_mode);
    if (::faccessat(folder, name.c_str(), W_OK, AT_EACCESS) != 0) return failure("write", path);
    const bool replaceable = existing.st_uid == ::geteuid() && ::faccessat(folder, ".", W_OK | X_OK, AT_EACCESS) == 0;
    if (!replaceable) return write_in_place(folder, name, path, bytes, options);
  }
  remove_left_over_temporaries(folder, name);
  if (options.copies) options.copies->forget(path);

  std::string temporary;
  int raw = -1;
  for (int attempt = 0; attempt < 16 && raw < 0; ++attempt) {
    temporary = temporary_name(name);
    raw = ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (raw < 0 && errno != EEXIST) return failure("create a file beside", path);
  }
  if (raw < 0) return failure("create a file beside", path, EEXIST);
  FileDescriptor fd(raw);
  // Held until the file has its name, so that no other write takes it for a left-over.
  ::flock(fd.get(), LOCK_EX);
  auto discard = [&](Status status) {
    ::unlinkat(folder, temporary.c_str(), 0);
    return status;
  };

  const std::optional<mode_t> kept =
      options.mode ? options.mode : exists ? std::optional<mode_t>(existing.st_mode & 07777) : std::nullopt;
  if (kept && ::fchmod(fd.get(), *kept) != 0) return discard(failure("set the mode of", path));
  if (auto written = write_all(fd.get(), bytes, path, options.after_piece); !written) return discard(written);
  if (::fsync(fd.get()) != 0) return discard(failure("flush", path));
  if (::renameat(folder, temporary.c_str(), folder, name.c_str()) != 0) return discard(failure("replace", path));
  ::fsync(folder);
  if (fd.close() != 0) return failure("close", path);
  return ok_status();
}

Status write_file_atomically(const std::filesystem::path& path, std::string_view bytes, std::optional<mode_t> mode) {
  const std::string shown = path.string();
  const std::string name = path.filename().string();
  if (name.empty() || name == "." || name == "..") return Error{"failed to write " + shown + ": not a file path"};
  const std::filesystem::path parent = path.parent_path();
  FileDescriptor folder(::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.valid()) return failure("open the folder of", shown);
  return write_file_atomically_at(folder.get(), name, shown, bytes, mode);
}

}  // namespace qel
