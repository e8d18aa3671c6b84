#include "platform/core/resolve_path.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <vector>

namespace qel {
namespace {

// As many links as the kernel follows in one path before it gives up.
constexpr int kMaxLinks = 40;

std::deque<std::string> split(std::string_view path) {
  std::deque<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = std::min(path.find('/', start), path.size());
    if (end > start) parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

Result<std::string> read_link(const std::string& path) {
  std::string target(256, '\0');
  for (;;) {
    ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0) return Error{"cannot resolve " + path + ": " + std::strerror(errno)};
    if (static_cast<size_t>(n) < target.size()) {
      target.resize(static_cast<size_t>(n));
      return target;
    }
    target.resize(target.size() * 2);
  }
}

// The kernel's own walk: each component in turn, a symbolic link's target spliced in where
// the link stood, ".." taken from the folder actually reached. A missing component may only
// be the last one, as the kernel would not go on past it either.
Result<std::string> resolve_components(std::string_view path) {
  std::deque<std::string> pending = split(path);
  std::vector<std::string> reached;
  auto joined = [&reached] {
    std::string text;
    for (const auto& name : reached) text += "/" + name;
    return text.empty() ? std::string("/") : text;
  };
  int links = 0;
  while (!pending.empty()) {
    std::string name = std::move(pending.front());
    pending.pop_front();
    if (name == ".") continue;
    if (name == "..") {
      if (!reached.empty()) reached.pop_back();
      continue;
    }
    std::string candidate = joined() + (reached.empty() ? "" : "/") + name;
    struct stat st {};
    if (::lstat(candidate.c_str(), &st) != 0) {
      if (errno != ENOENT) return Error{"cannot resolve " + candidate + ": " + std::strerror(errno)};
      if (!pending.empty()) return Error{"cannot resolve " + candidate + ": " + std::strerror(ENOENT)};
      reached.push_back(std::move(name));
      break;
    }
    if (S_ISLNK(st.st_mode)) {
      if (++links > kMaxLinks) return Error{"cannot resolve " + candidate + ": " + std::strerror(ELOOP)};
      auto target = read_link(candidate);
      if (!target) return Error{target.error()};
      if (target.value().starts_with('/')) reached.clear();
      auto parts = split(target.value());
      pending.insert(pending.begin(), parts.begin(), parts.end());
      continue;
    }
    if (!S_ISDIR(st.st_mode) && !pending.empty())
      return Error{"cannot resolve " + candidate + ": " + std::strerror(ENOTDIR)};
    reached.push_back(std::move(name));
  }
  return joined();
}

}  // namespace

Result<std::string> resolve_path(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) return Error{"a path holding a NUL byte"};
  if (path.empty() || path[0] != '/') return Error{"not an absolute path: " + std::string(path)};
  return resolve_components(path);
}

}  // namespace qel
