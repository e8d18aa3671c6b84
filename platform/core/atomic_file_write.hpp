#pragma once
// Replaces a file's content so that a reader sees either the old or the new bytes, never a
// part: a temporary file in the same folder is written, flushed to disk and renamed over it.

#include <filesystem>
#include <string_view>

#include "platform/core/result.hpp"

namespace qel {

Status write_file_atomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace qel
