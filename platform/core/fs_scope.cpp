/*
 * Decides whether a path may be used by resolving it first and comparing only the resolved form
 * with the patterns and the picked files. The constructor expands the scope's entries once into
 * two pattern lists that stay as they are; only the picked set grows, under the mutex. Base
 * folders, requested paths and picked paths all go through resolve_path, so they are compared in
 * the same form.
 */
#include "platform/core/fs_scope.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/core/glob.hpp"

namespace qel {
namespace {

namespace fs = std::filesystem;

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

Result<std::string> resolve_path(std::string_view path) {
  fs::path p(path);
  if (path.empty() || !p.is_absolute()) return Error{"not an absolute path: " + std::string(path)};
  std::error_code ec;
  fs::path resolved = fs::weakly_canonical(p, ec);
  if (ec) return Error{"cannot resolve " + std::string(path) + ": " + ec.message()};
  // A trailing slash would keep a folder from matching a pattern that names it without one; the
  // root keeps its only slash.
  std::string text = resolved.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

FsScope::FsScope(const Scope& scope, const BaseDirs& dirs)
    : allow_(expand_all(scope.allow, dirs)), deny_(expand_all(scope.deny, dirs)) {}

bool FsScope::covered(const std::string& resolved) const {
  auto matches = [&](const std::string& pattern) { return path_glob_match(pattern, resolved); };
  // Deny is asked first, so a match here outweighs both the picked files and the allow patterns.
  if (std::any_of(deny_.begin(), deny_.end(), matches)) return false;
  {
    std::lock_guard lock(mutex_);
    if (picked_.count(resolved)) return true;
  }
  return std::any_of(allow_.begin(), allow_.end(), matches);
}

Result<std::string> FsScope::admit(std::string_view path) const {
  auto resolved = resolve_path(path);
  // A path that does not resolve gets the same refusal as one outside the scope.
  if (!resolved) return Error{"forbidden path: " + std::string(path)};
  if (!covered(resolved.value())) return Error{"forbidden path: " + std::string(path)};
  return resolved;
}

void FsScope::add_picked(std::string_view path) {
  auto resolved = resolve_path(path);
  if (!resolved) return;
  std::lock_guard lock(mutex_);
  picked_.insert(resolved.take());
}

}  // namespace qel
