/*
 * Puts new content on disk as a second copy before its file is overwritten in place, and later
 * finds the copies that interrupted writes left. Keeping a copy locks and fills a record, writes a
 * part file and renames it, so content under the final name is whole. The lock moves into the
 * returned object and marks the save as running; both folder scans skip records that are locked.
 * The copy's path is not stored: it is worked out again from the id and the recorded file.
 */
#include "platform/core/unfinished_saves.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <system_error>

namespace qel {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kRecord = ".record";
constexpr std::string_view kTold = ".told";
constexpr std::size_t kMaxRecord = 64 * 1024;

// The default argument reads errno at the call, so callers that clean up afterwards still report
// the first error.
Error failure(std::string_view what, const fs::path& path, int err = errno) {
  return Error{"failed to " + std::string(what) + " " + path.string() + ": " + std::strerror(err)};
}

std::string fresh_id() {
  // Two 32-bit draws make 64 bits, printed as 16 hex digits; the 17th char is the closing NUL.
  std::random_device random;
  char id[17];
  std::snprintf(id, sizeof id, "%016llx", (static_cast<unsigned long long>(random()) << 32) | random());
  return id;
}

bool ends_with(std::string_view text, std::string_view end) {
  // Strictly longer, so a file named just ".record" does not match and an id is never empty.
  return text.size() > end.size() && text.substr(text.size() - end.size()) == end;
}

// A write may take fewer bytes than asked, so the loop drops what was taken and goes on; 2.5 MiB
// needs at least three writes. An interrupted write is retried without running after_piece. Empty
// input writes nothing but is still flushed.
Status write_all(int fd, std::string_view bytes, const fs::path& path, const std::function<void()>& after_piece = {}) {
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), std::min(bytes.size(), kPiece));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return failure("write", path);
    bytes.remove_prefix(static_cast<size_t>(n));
    if (after_piece) after_piece();
  }
  if (::fsync(fd) != 0) return failure("flush", path);
  return ok_status();
}

void flush_folder(const fs::path& folder) {
  // Flushing a file does not cover its name in the folder, which needs a flush of its own. Failure
  // here is ignored.
  FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.valid()) ::fsync(fd.get());
}

// The record opened and locked, unless a running save holds it.
std::optional<FileDescriptor> lock_if_free(const fs::path& record) {
  // O_NOFOLLOW refuses a symbolic link, and O_NONBLOCK keeps a pipe of that name from blocking the
  // open. The lock lasts as long as the returned descriptor stays open.
  FileDescriptor fd(::open(record.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd.valid() || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return std::nullopt;
  return fd;
}

std::optional<std::string> read_record(int fd) {
  // Room for one byte over the limit shows a record that is too long: 65536 bytes pass, 65537 are
  // refused. An empty record gives nothing either.
  std::string text(kMaxRecord + 1, '\0');
  ssize_t n = ::pread(fd, text.data(), text.size(), 0);
  if (n <= 0 || static_cast<size_t>(n) > kMaxRecord) return std::nullopt;
  text.resize(static_cast<size_t>(n));
  return text;
}

// Whether both files hold the same bytes.
bool same_content(const fs::path& a, const fs::path& b) {
  FileDescriptor fa(::open(a.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  FileDescriptor fb(::open(b.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat sa {}, sb {};
  if (!fa.valid() || !fb.valid() || ::fstat(fa.get(), &sa) != 0 || ::fstat(fb.get(), &sb) != 0) return false;
  // Different sizes settle the matter without reading any content.
  if (!S_ISREG(sa.st_mode) || !S_ISREG(sb.st_mode) || sa.st_size != sb.st_size) return false;
  std::string pa(1 << 20, '\0'), pb(1 << 20, '\0');
  for (;;) {
    ssize_t na = ::read(fa.get(), pa.data(), pa.size());
    ssize_t nb = na > 0 ? ::read(fb.get(), pb.data(), static_cast<size_t>(na)) : 0;
    // A failed or short read counts as different, so in doubt the copy is kept and reported.
    if (na < 0 || nb != na) return false;
    if (na == 0) return true;
    if (std::memcmp(pa.data(), pb.data(), static_cast<size_t>(na)) != 0) return false;
  }
}

// One save's files in the folder, named from its record.
struct SaveFiles {
  fs::path record;
  fs::path part;
  fs::path copy;
};

SaveFiles files_of(const fs::path& folder, const std::string& id, const std::string& file, std::string_view ending) {
  // The file's name, its end (and so its extension) kept where it is too long to follow the id.
  constexpr std::size_t kMaxName = 200;
  std::string name = fs::path(file).filename().string();
  // A 250-byte name loses its first 50 bytes. With the 16-digit id and the dash, the longest
  // result is 217 bytes, below the usual limit of 255.
  if (name.size() > kMaxName) name.erase(0, name.size() - kMaxName);
  return {folder / (id + std::string(ending)), folder / (id + ".part"), folder / (id + "-" + name)};
}

void remove_all_of(const SaveFiles& files) {
  std::error_code ignored;
  fs::remove(files.copy, ignored);
  fs::remove(files.part, ignored);
  // The record goes last: if the process ends before this, a later scan can still find the record
  // and clean up.
  fs::remove(files.record, ignored);
}

// Each record in the folder that no running save holds, with its lock, id, ending and file.
template <typename Visit>
void for_each_free_record(const fs::path& folder, Visit visit) {
  // A folder that cannot be opened, such as one not made yet, gives an empty loop instead of an
  // exception.
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    const std::string_view ending = ends_with(name, kRecord) ? kRecord : ends_with(name, kTold) ? kTold : "";
    if (ending.empty()) continue;
    // Held until this round ends, so the visitor removes or renames the files under the lock.
    auto lock = lock_if_free(entry.path());
    if (!lock) continue;
    auto file = read_record(lock->get());
    if (!file) continue;
    const std::string id = name.substr(0, name.size() - ending.size());
    visit(files_of(folder, id, *file, ending), *file, ending);
  }
}

}  // namespace

void KeptCopy::discard() {
  std::error_code ignored;
  fs::remove(copy_, ignored);
  fs::remove(record_, ignored);
  // Released only after the record is gone, so no other process can find the record unlocked in
  // between.
  lock_.close();
}

Result<KeptCopy> UnfinishedSaves::keep(const std::string& file, std::string_view bytes,
                                       const std::function<void()>& after_piece) const {
  std::error_code error;
  fs::create_directories(folder_, error);
  if (error) return Error{"failed to make the folder " + folder_.string() + ": " + error.message()};
  std::string id = fresh_id();
  SaveFiles files = files_of(folder_, id, file, kRecord);
  // O_EXCL makes an id that is already in use an error instead of overwriting another save's
  // record.
  FileDescriptor record(::open(files.record.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!record.valid()) return failure("create", files.record);
  auto undo = [&](Error e) {
    remove_all_of(files);
    return e;
  };
  // A scan in another process may lock the record just before this; it reads an empty record and
  // skips it, while this call waits for the lock.
  if (::flock(record.get(), LOCK_EX) != 0) return undo(failure("lock", files.record));
  if (auto written = write_all(record.get(), file, files.record); !written) return undo(Error{written.error()});
  // If the process ends before the rename below, the record has no copy beside it, and
  // take_unfinished removes both.
  FileDescriptor part(::open(files.part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!part.valid()) return undo(failure("create", files.part));
  if (auto written = write_all(part.get(), bytes, files.part, after_piece); !written) return undo(Error{written.error()});
  if (part.close() != 0) return undo(failure("close", files.part));
  if (::rename(files.part.c_str(), files.copy.c_str()) != 0) return undo(failure("name", files.copy));
  // The new names must reach the disk before the caller starts to overwrite the real file.
  flush_folder(folder_);
  return KeptCopy(files.record, files.copy, std::move(record));
}

void UnfinishedSaves::forget(const std::string& file) const {
  for_each_free_record(folder_, [&](const SaveFiles& files, const std::string& of, std::string_view) {
    if (of == file) remove_all_of(files);
  });
}

std::vector<UnfinishedSave> UnfinishedSaves::take_unfinished() const {
  std::vector<UnfinishedSave> unfinished;
  for_each_free_record(folder_, [&](const SaveFiles& files, const std::string& file, std::string_view ending) {
    // Already reported; it stays in the folder until forget is called for its file.
    if (ending == kTold) return;
    std::error_code error;
    // A target that is missing or unreadable does not compare equal, so its copy is reported, not
    // removed.
    if (!fs::is_regular_file(files.copy, error) || same_content(file, files.copy)) return remove_all_of(files);
    const fs::path told = files.record.parent_path() / (files.record.stem().string() + std::string(kTold));
    // Renamed before it is reported: where the rename fails, the record keeps its ending and the
    // next call tries again.
    if (::rename(files.record.c_str(), told.c_str()) != 0) return;
    unfinished.push_back({file, files.copy.string()});
  });
  return unfinished;
}

}  // namespace qel
