#pragma once
// Complete copies of files that must be written in place. A file the user may write but not
// replace (another user's, or in a folder the user may not change) can only be overwritten
// where it lies, and a write cut short there leaves neither the old content nor the new. So
// before such a write the new content is put, whole and flushed, into a folder of the
// program's own, beside a record naming the file it is for; both go once the write is done.
// A record left by a write that never finished is what the next start tells the user of.
// A running save holds a lock on its record, so no other process takes it for a left-over.
//
// In the folder, per save: "<id>.record" (the file's path), "<id>.part" while the copy is
// written, then "<id>-<the file's name>", the complete copy; "<id>.told" once the user was told.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/file_descriptor.hpp"
#include "platform/core/result.hpp"

namespace qel {

struct UnfinishedSave {
  std::string file;  // whose write did not finish
  std::string copy;  // where the complete new content is
};

// A copy kept while its file is written in place; it stays on disk unless discarded.
class KeptCopy {
 public:
  KeptCopy(std::filesystem::path record, std::filesystem::path copy, FileDescriptor lock)
      : record_(std::move(record)), copy_(std::move(copy)), lock_(std::move(lock)) {}
  const std::filesystem::path& path() const { return copy_; }
  // The write is done: the copy and its record go.
  void discard();

 private:
  std::filesystem::path record_;
  std::filesystem::path copy_;
  FileDescriptor lock_;
};

class UnfinishedSaves {
 public:
  explicit UnfinishedSaves(std::filesystem::path folder) : folder_(std::move(folder)) {}
  const std::filesystem::path& folder() const { return folder_; }

  // A complete, flushed copy of `bytes`, the new content of `file`; `after_piece` runs after
  // each piece written (see WriteOptions).
  Result<KeptCopy> keep(const std::string& file, std::string_view bytes,
                        const std::function<void()>& after_piece = {}) const;

  // Removes what earlier saves of `file` left here, but for what a running save holds.
  void forget(const std::string& file) const;

  // The saves of earlier runs that did not finish, each given once. Removed instead: those
  // whose copy was never complete (the file was not touched yet) and those whose file holds
  // what the copy holds (the write was done).
  std::vector<UnfinishedSave> take_unfinished() const;

 private:
  std::filesystem::path folder_;
};

}  // namespace qel
