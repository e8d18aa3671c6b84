/*
 * Looks up compiled-in files by path and unpacks them on request. Each get() searches the table
 * and decompresses the entry anew; nothing is cached.
 */
#include "platform/core/asset_table.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

namespace qel {

const AssetEntry* AssetTable::find(std::string_view path) const {
  // The binary search depends on entries being sorted by path. It yields the first path not less
  // than the one sought, which may be a different one, hence the equality check.
  auto it = std::lower_bound(entries_.begin(), entries_.end(), path,
                             [](const AssetEntry& e, std::string_view p) { return e.path < p; });
  return it != entries_.end() && it->path == path ? &*it : nullptr;
}

std::optional<std::string> AssetTable::get(std::string_view path) const {
  const AssetEntry* entry = find(path);
  if (!entry) return std::nullopt;
  // Damaged data gives nullopt too, so callers cannot tell it from a missing entry.
  return brotli_decompress(entry->compressed);
}

std::optional<std::string> brotli_decompress(std::span<const unsigned char> compressed) {
  using Decoder = std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)>;
  Decoder decoder(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!decoder) return std::nullopt;

  std::string out;
  size_t available_in = compressed.size();
  const uint8_t* next_in = compressed.data();
  unsigned char buffer[64 * 1024];
  // The decoder advances next_in and available_in itself, while the output buffer starts afresh
  // each round. Content of 100 KiB therefore takes at least two rounds of up to 64 KiB.
  for (;;) {
    size_t available_out = sizeof buffer;
    uint8_t* next_out = buffer;
    auto status = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out,
                                                &next_out, nullptr);
    out.append(reinterpret_cast<const char*>(buffer), sizeof buffer - available_out);
    if (status == BROTLI_DECODER_RESULT_SUCCESS) return out;
    if (status == BROTLI_DECODER_RESULT_ERROR) return std::nullopt;
    if (status == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT) return std::nullopt;  // truncated stream
  }
}

}  // namespace qel
