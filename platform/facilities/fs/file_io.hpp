#pragma once
// Whole-file reads and atomic writes of resolved paths, for the file-system facility.

#include <string>
#include <string_view>

#include "platform/core/atomic_file_write.hpp"
#include "platform/core/result.hpp"

namespace qel {

// Both take a resolved absolute path, follow no symbolic link in it and touch only regular
// files: a pipe, socket or device is refused at once, without waiting on it.
Result<std::string> read_whole_file(const std::string& path);

// Replaces the file's content with exactly `bytes`, as write_file_atomically does, in the
// folder reached without links; a file written in place keeps a copy in `copies` meanwhile.
Status write_file_without_links(const std::string& path, std::string_view bytes, const WriteOptions& options = {});

}  // namespace qel
