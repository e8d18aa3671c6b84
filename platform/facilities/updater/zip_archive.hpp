#pragma once
// Reads a ZIP update package in memory and writes its entries into a folder.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/core/result.hpp"

namespace qel::updater {

struct ArchiveEntry {
  std::string name;  // relative, '/' between folders; a folder's name ends in '/'
  std::vector<std::uint8_t> bytes;
  bool is_folder() const { return name.ends_with('/'); }
};

struct ArchiveLimits {
  std::size_t max_entries = 10000;
  std::size_t max_entry_bytes = std::size_t{1} << 30;  // uncompressed
  std::size_t max_total_bytes = std::size_t{1} << 30;  // uncompressed, all entries together
};

// Every entry with its uncompressed bytes, in archive order. A damaged archive, an entry
// whose name would leave the folder it is extracted into, or one past the limits refuses
// the whole archive.
Result<std::vector<ArchiveEntry>> read_zip_archive(std::span<const std::uint8_t> bytes,
                                                   const ArchiveLimits& limits = {});

// Writes the entries below `folder`, creating their subfolders.
Status extract_entries(const std::vector<ArchiveEntry>& entries, const std::filesystem::path& folder);

// The names of the entries at the archive's top level, files only, in archive order.
std::vector<std::string> top_level_files(const std::vector<ArchiveEntry>& entries);

}  // namespace qel::updater
