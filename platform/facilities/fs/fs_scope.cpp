/*
 * Decides which paths the page's file commands may touch. Patterns are expanded once, when the
 * scope is built, while the picks are looked up at each check, so a file picked later counts too.
 * admit resolves the path first and matches only the resolved form, which is also what it returns.
 */
#include "platform/facilities/fs/fs_scope.hpp"

#include <algorithm>
#include <optional>

#include "platform/core/glob.hpp"
#include "platform/core/resolve_path.hpp"

namespace qel {
namespace {

// "$NAME/rest" with the folder of $NAME put in literally; nullopt when $NAME has no folder.
std::optional<std::string> expand(const std::string& pattern, const BaseDirs& dirs) {
  if (pattern.empty() || pattern[0] != '$') return pattern;
  size_t end = pattern.find('/');
  std::string name = pattern.substr(0, end);
  auto it = dirs.find(name);
  if (it == dirs.end() || it->second.empty()) return std::nullopt;
  auto base = resolve_path(it->second);
  if (!base) return std::nullopt;
  return glob_escape(base.value()) + (end == std::string::npos ? "" : pattern.substr(end));
}

std::vector<std::string> expand_all(const std::vector<nlohmann::json>& entries, const BaseDirs& dirs) {
  std::vector<std::string> out;
  for (const auto& entry : entries) {
    if (!entry.contains("path") || !entry["path"].is_string()) continue;
    if (auto p = expand(entry["path"].get<std::string>(), dirs)) out.push_back(*p);
  }
  return out;
}

}  // namespace

FsScope::FsScope(const Scope& scope, const BaseDirs& dirs, const PickedPaths& picked)
    : allow_(expand_all(scope.allow, dirs)), deny_(expand_all(scope.deny, dirs)), picked_(picked) {}

bool FsScope::covered(const std::string& resolved) const {
  auto matches = [&](const std::string& pattern) { return path_glob_match(pattern, resolved); };
  if (std::any_of(deny_.begin(), deny_.end(), matches)) return false;
  return picked_.contains(resolved) || std::any_of(allow_.begin(), allow_.end(), matches);
}

Result<std::string> FsScope::admit(std::string_view path) const {
  // C file calls end a path at its first NUL, so a longer string would be judged than the one
  // opened.
  if (path.find('\0') != std::string_view::npos) return Error{"forbidden path: it holds a NUL byte"};
  auto resolved = resolve_path(path);
  if (!resolved) return Error{"forbidden path: " + std::string(path)};
  if (!covered(resolved.value())) return Error{"forbidden path: " + std::string(path)};
  return resolved;
}

}  // namespace qel
