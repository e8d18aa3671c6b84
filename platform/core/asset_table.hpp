#pragma once
// The page's files, compiled into the program as Brotli-compressed entries sorted by path.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qel {

struct AssetEntry {
  std::string_view path;
  std::span<const unsigned char> compressed;
};

class AssetTable {
 public:
  AssetTable(std::span<const AssetEntry> entries, std::span<const std::string_view> script_digests)
      : entries_(entries), script_digests_(script_digests) {}

  // The entry stored under exactly this path (entries are sorted by byte order).
  const AssetEntry* find(std::string_view path) const;
  // The decompressed bytes of the entry under this path.
  std::optional<std::string> get(std::string_view path) const;

  std::span<const AssetEntry> entries() const { return entries_; }
  // Content-security source expressions ('sha256-…') of every script file.
  std::span<const std::string_view> script_digests() const { return script_digests_; }

 private:
  std::span<const AssetEntry> entries_;
  std::span<const std::string_view> script_digests_;
};

std::optional<std::string> brotli_decompress(std::span<const unsigned char> compressed);

// The table generated from the page's build.
AssetTable interface_asset_table();

}  // namespace qel
