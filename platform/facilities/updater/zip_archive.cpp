/*
 * Unpacks a ZIP archive held in memory with libzip, then writes the result to disk as a separate
 * step. Reading checks names and sizes and gives back either all entries or an error, so a refused
 * archive has written nothing by then. Extraction and the top-level listing work on that list and
 * need no open archive. Owning handles release the libzip objects on every early return.
 */
#include "platform/facilities/updater/zip_archive.hpp"

#include <zip.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <system_error>

namespace qel::updater {
namespace {

// Discarding closes the archive without writing anything back, and also frees the source it owns.
struct ArchiveClose {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryClose {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};
struct SourceFree {
  void operator()(zip_source_t* source) const { zip_source_free(source); }
};
using ArchiveHandle = std::unique_ptr<zip_t, ArchiveClose>;
using EntryHandle = std::unique_ptr<zip_file_t, EntryClose>;
using SourceHandle = std::unique_ptr<zip_source_t, SourceFree>;

// Pairs the set-up and release of a libzip error, which may own allocated text; copying is
// disabled so that the text is not released twice.
class ZipError {
 public:
  ZipError() { zip_error_init(&error_); }
  ~ZipError() { zip_error_fini(&error_); }
  ZipError(const ZipError&) = delete;
  ZipError& operator=(const ZipError&) = delete;
  zip_error_t* get() { return &error_; }
  std::string text() { return zip_error_strerror(&error_); }

 private:
  zip_error_t error_;
};

Error damaged(const std::string& reason) { return Error{"the update archive cannot be read: " + reason}; }

// Relative, without "." or ".." steps, and no Windows drive or backslash that would turn
// into one when the package is extracted there.
bool stays_inside(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos ||
      name.find(':') != std::string_view::npos || name.find('\0') != std::string_view::npos)
    return false;
  size_t start = 0;
  // The bound is inclusive so that the empty step after a closing '/' is visited as well: "a/"
  // yields "a" and then "", which is accepted because it ends the name.
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view step = name.substr(start, end - start);
    if (step == "." || step == "..") return false;
    if (step.empty() && end != name.size()) return false;  // "a//b"
    start = end + 1;
  }
  return true;
}

// Unpacks one entry in chunks and counts the bytes that really come out, because the size stated
// in the archive may be absent or wrong. The cap is tested before a chunk is appended, so the
// buffer does not grow past it.
Result<std::vector<std::uint8_t>> read_entry(zip_t* archive, zip_uint64_t index, const std::string& name,
                                             std::size_t cap) {
  EntryHandle file(zip_fopen_index(archive, index, 0));
  if (!file) return damaged(name + ": " + zip_strerror(archive));
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[64 * 1024];
  for (;;) {
    zip_int64_t n = zip_fread(file.get(), chunk, sizeof chunk);
    if (n < 0) return damaged(name + ": " + zip_file_strerror(file.get()));
    if (n == 0) break;
    if (bytes.size() + static_cast<std::size_t>(n) > cap)
      return Error{"the update archive's entry " + name + " is larger than " + std::to_string(cap) + " bytes"};
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  return bytes;
}

}  // namespace

Result<std::vector<ArchiveEntry>> read_zip_archive(std::span<const std::uint8_t> bytes, const ArchiveLimits& limits) {
  ZipError error;
  // The 0 tells libzip not to free the buffer: it reads the caller's bytes in place, so they must
  // outlive the archive handle.
  SourceHandle source(zip_source_buffer_create(bytes.data(), bytes.size(), 0, error.get()));
  if (!source) return damaged(error.text());
  ArchiveHandle archive(zip_open_from_source(source.get(), ZIP_RDONLY | ZIP_CHECKCONS, error.get()));
  if (!archive) return damaged(error.text());
  // Opening takes over the source only on success. Until then the handle must free it; keeping it
  // any longer would free it twice.
  source.release();  // the archive owns it now

  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  if (count < 0) return damaged(zip_strerror(archive.get()));
  if (static_cast<zip_uint64_t>(count) > limits.max_entries)
    return Error{"the update archive holds more than " + std::to_string(limits.max_entries) + " entries"};

  std::vector<ArchiveEntry> entries;
  std::size_t total = 0;
  for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
    zip_stat_t stat;
    if (zip_stat_index(archive.get(), i, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME))
      return damaged(zip_strerror(archive.get()));
    std::string name = stat.name;
    if (!stays_inside(name)) return Error{"the update archive holds an entry outside its folder: " + name};
    // Cannot wrap below zero, as each file is read with a cap no larger than what was left. With a
    // limit of 100 and 70 used, the next file may unpack to 30.
    const std::size_t left = limits.max_total_bytes - total;
    // A stated size that is too large is refused before any unpacking; the cap in read_entry
    // covers the rest.
    if ((stat.valid & ZIP_STAT_SIZE) && stat.size > limits.max_entry_bytes)
      return Error{"the update archive's entry " + name + " is larger than " + std::to_string(limits.max_entry_bytes) +
                   " bytes"};
    if ((stat.valid & ZIP_STAT_SIZE) && stat.size > left)
      return Error{"the update archive unpacks to more than " + std::to_string(limits.max_total_bytes) + " bytes"};
    ArchiveEntry entry{std::move(name), {}};
    // Folder entries stay in the list with no bytes, so that extraction can create empty folders
    // too.
    if (!entry.is_folder()) {
      auto read = read_entry(archive.get(), i, entry.name, std::min(limits.max_entry_bytes, left));
      if (!read) return Error{read.error()};
      entry.bytes = read.take();
      total += entry.bytes.size();
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

// Stops at the first failure and leaves what was already written in place. It checks no names
// itself, so the entries should come from read_zip_archive.
Status extract_entries(const std::vector<ArchiveEntry>& entries, const std::filesystem::path& folder) {
  for (const ArchiveEntry& entry : entries) {
    const std::filesystem::path target = folder / std::filesystem::path(entry.name).relative_path();
    std::error_code ec;
    // A file's parent folders are created too, since an archive need not list its folders; one
    // that already exists is no error.
    std::filesystem::create_directories(entry.is_folder() ? target : target.parent_path(), ec);
    if (ec) return Error{"failed to create the folder " + target.parent_path().string() + ": " + ec.message()};
    if (entry.is_folder()) continue;
    // Truncation means that a later entry with the same name replaces the earlier one.
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (out) out.write(reinterpret_cast<const char*>(entry.bytes.data()), static_cast<std::streamsize>(entry.bytes.size()));
    if (!out || !out.flush()) return Error{"failed to write " + target.string()};
  }
  return ok_status();
}

// One test drops both nested files and folders, because a folder's name ends in '/': "setup.exe"
// stays, while "docs/a.txt" and "docs/" go.
std::vector<std::string> top_level_files(const std::vector<ArchiveEntry>& entries) {
  std::vector<std::string> names;
  for (const ArchiveEntry& entry : entries)
    if (entry.name.find('/') == std::string::npos) names.push_back(entry.name);
  return names;
}

}  // namespace qel::updater
