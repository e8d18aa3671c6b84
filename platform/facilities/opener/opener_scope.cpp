/*
 * Decides whether an address may be opened by matching its normalized form against glob patterns
 * normalized the same way. The patterns are prepared once, at construction.
 */
#include "platform/facilities/opener/opener_scope.hpp"

#include <algorithm>

#include "platform/core/glob.hpp"
#include "platform/core/normalize_address.hpp"

namespace qel {
namespace {

std::vector<std::string> patterns(const std::vector<nlohmann::json>& entries) {
  std::vector<std::string> out;
  for (const auto& entry : entries) {
    // An entry without a string `url` adds no pattern, nor does one that fails to normalize.
    if (!entry.contains("url") || !entry["url"].is_string()) continue;
    if (auto p = normalize_address(entry["url"].get<std::string>())) out.push_back(*p);
  }
  return out;
}

}  // namespace

OpenerScope::OpenerScope(const Scope& scope) : allow_(patterns(scope.allow)), deny_(patterns(scope.deny)) {}

bool OpenerScope::allows(std::string_view url) const {
  auto address = normalize_address(url);
  if (!address) return false;
  auto matches = [&](const std::string& p) { return glob_match(p, *address); };
  // Deny comes first, so an address on both lists is refused. An empty allow list allows nothing.
  if (std::any_of(deny_.begin(), deny_.end(), matches)) return false;
  return std::any_of(allow_.begin(), allow_.end(), matches);
}

}  // namespace qel
