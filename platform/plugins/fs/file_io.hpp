#pragma once
// Whole-file reads and atomic writes.

#include <string>
#include <string_view>

#include "platform/core/result.hpp"

namespace qel {

// Both take a resolved absolute path, follow no symbolic link in it and touch only regular
// files: a pipe, socket or device is refused at once, without waiting on it.
Result<std::string> read_whole_file(const std::string& path);

// Replaces the file's content with exactly `bytes`: writes a temporary file in the same
// folder, flushes it to disk and renames it over the target, so a failure leaves the old
// content in place. A new file gets the usual permissions, an existing one keeps its own.
// A file the user may not write is refused; one they may write but not replace (someone
// else's, or in a folder they may not change) is written in place and flushed.
Status write_file_atomically(const std::string& path, std::string_view bytes);

}  // namespace qel
