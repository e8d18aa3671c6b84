#pragma once
// Replaces a file's content with exactly the given bytes, so that a reader sees either the
// old or the new content, never a part: a temporary file in the same folder is written,
// flushed to disk and renamed over the target, so a failure leaves the old content in place.
// Only regular files are written: anything else at the path is refused before a byte is
// written. A file the user may not write is refused; one they may write but not replace
// (someone else's, or in a folder they may not change) is written in place and flushed; given
// a folder for copies, a complete copy of the new content is kept there until that write is
// done (unfinished_saves.hpp). Temporary files that an earlier write of the same file left
// behind, when its process was killed, are removed by the next write.

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/result.hpp"

namespace qel {

class UnfinishedSaves;

struct WriteOptions {
  // The permissions of the written file, as for write_file_atomically.
  std::optional<mode_t> mode;
  // Where a file written in place keeps a copy of its new content; none: no copy is kept.
  const UnfinishedSaves* copies = nullptr;
  // Runs after each piece of the content is written: for tests that need a write to take time.
  std::function<void()> after_piece;
};

// `mode`: the permissions of the written file; none: an existing file keeps its own, a new
// one gets the usual ones for the user's umask. A file written in place keeps its own.
Status write_file_atomically(const std::filesystem::path& path, std::string_view bytes,
                             std::optional<mode_t> mode = std::nullopt);

// The same for the file `name` in an open folder, for callers that reach the folder their
// own way; `path` names the file in messages.
Status write_file_atomically_at(int folder, const std::string& name, const std::string& path, std::string_view bytes,
                                std::optional<mode_t> mode = std::nullopt);
Status write_file_atomically_at(int folder, const std::string& name, const std::string& path, std::string_view bytes,
                                const WriteOptions& options);

// "failed to <what> <path>: it is a folder, not a regular file", and so on for each kind.
Error not_a_regular_file(std::string_view what, const std::string& path, mode_t mode);

}  // namespace qel
