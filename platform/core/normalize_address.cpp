#include "platform/core/normalize_address.hpp"

namespace qel {
namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::optional<std::string> normalize_address(std::string_view url) {
  size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0 || !is_alpha(url[0])) return std::nullopt;
  std::string out;
  for (size_t i = 0; i < colon; ++i) {
    char c = url[i];
    if (!is_alpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return std::nullopt;
    out += lower(c);
  }
  for (size_t i = colon; i < url.size(); ++i) {
    // Unsigned, so that bytes from 0x80 up are not taken for negative values and refused as
    // control characters.
    unsigned char c = static_cast<unsigned char>(url[i]);
    if (c <= 0x20 || c == 0x7f) return std::nullopt;
    out += url[i];
  }
  return out;
}

}  // namespace qel
