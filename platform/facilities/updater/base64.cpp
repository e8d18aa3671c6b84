/*
 * Decodes padded Base64 strictly: symbols, length, padding and leftover bits are all checked, and
 * the first failure is returned as an error.
 */
#include "platform/facilities/updater/base64.hpp"

#include <algorithm>
#include <string>

namespace qel::updater {
namespace {

int symbol_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

Error symbol_error(const char* what, char c, size_t offset) {
  return Error{std::string(what) + " " + std::to_string(static_cast<unsigned char>(c)) + ", offset " +
               std::to_string(offset) + "."};
}

}  // namespace

Result<std::vector<std::uint8_t>> decode_base64(std::string_view text) {
  const size_t data_end = std::min(text.find('='), text.size());
  for (size_t i = 0; i < data_end; ++i)
    if (symbol_value(text[i]) < 0) return symbol_error("Invalid symbol", text[i], i);
  // Only '=' may follow the first '='; otherwise the error names that first '=' and its offset.
  for (size_t i = data_end; i < text.size(); ++i)
    if (text[i] != '=') return symbol_error("Invalid symbol", text[data_end], data_end);

  const size_t data_len = data_end, pad_len = text.size() - data_end;
  if (data_len % 4 == 1) return Error{"Invalid input length."};
  // Two symbols in the last group need two '=', three need one, and a full group needs none.
  if (pad_len != (4 - data_len % 4) % 4) return Error{"Invalid padding"};

  std::vector<std::uint8_t> out;
  out.reserve(data_len * 3 / 4);
  std::uint32_t bits = 0;
  int bit_count = 0;
  for (size_t i = 0; i < data_len; ++i) {
    bits = (bits << 6) | static_cast<std::uint32_t>(symbol_value(text[i]));
    bit_count += 6;
    // For "TWE=", 19 and 22 make 1238; shifting by 4 gives 77 ('M') and leaves 6. Adding 4 makes
    // 388, which gives 97 ('a') and leaves 0.
    if (bit_count >= 8) {
      bit_count -= 8;
      out.push_back(static_cast<std::uint8_t>(bits >> bit_count));
      bits &= (1u << bit_count) - 1;
    }
  }
  // "TWF=" would leave 1 here. Empty input leaves 0, so the index never underflows.
  if (bits != 0) return symbol_error("Invalid last symbol", text[data_len - 1], data_len - 1);
  return out;
}

}  // namespace qel::updater
