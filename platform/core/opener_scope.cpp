/*
 * Decides whether an address may be opened by matching it against allow and deny patterns. The
 * constructor normalizes the patterns once, and allows puts each address through the same
 * normalize_address, so the case of a scheme makes no difference. An address that cannot be
 * normalized is refused.
 */
#include "platform/core/opener_scope.hpp"

#include <algorithm>

#include "platform/core/glob.hpp"

namespace qel {
namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Entries without a text "url" are skipped, and so are patterns without a literal valid scheme:
// "*://host" fails on its first character.
std::vector<std::string> patterns(const std::vector<nlohmann::json>& entries) {
  std::vector<std::string> out;
  for (const auto& entry : entries) {
    if (!entry.contains("url") || !entry["url"].is_string()) continue;
    if (auto p = normalize_address(entry["url"].get<std::string>())) out.push_back(*p);
  }
  return out;
}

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
    unsigned char c = static_cast<unsigned char>(url[i]);
    if (c <= 0x20 || c == 0x7f) return std::nullopt;
    out += url[i];
  }
  return out;
}

OpenerScope::OpenerScope(const Scope& scope) : allow_(patterns(scope.allow)), deny_(patterns(scope.deny)) {}

bool OpenerScope::allows(std::string_view url) const {
  auto address = normalize_address(url);
  if (!address) return false;
  auto matches = [&](const std::string& p) { return glob_match(p, *address); };
  // Deny is asked first and wins over a matching allow; with no allow patterns nothing is allowed.
  if (std::any_of(deny_.begin(), deny_.end(), matches)) return false;
  return std::any_of(allow_.begin(), allow_.end(), matches);
}

}  // namespace qel
