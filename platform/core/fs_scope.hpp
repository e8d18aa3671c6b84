#pragma once
// The file-system scope: compiled allow and deny path globs over the user's base folders,
// plus the files picked in dialogs, which join it for the rest of the process.

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/access_control.hpp"
#include "platform/core/result.hpp"

namespace qel {

// Base-folder variables ("$HOME", "$DOCUMENT", …) and the folders they stand for; a
// variable without a folder leaves the patterns that use it matching nothing.
using BaseDirs = std::map<std::string, std::string, std::less<>>;

// The file the kernel would open for `path`: the absolute path with every symbolic link,
// "." and ".." resolved component by component, as the kernel walks it. Only the last
// component may be missing (a file yet to be made); a path holding NUL is refused.
Result<std::string> resolve_path(std::string_view path);

class FsScope {
 public:
  FsScope(const Scope& scope, const BaseDirs& dirs);

  // The resolved path when the scope covers it, else the refusal.
  Result<std::string> admit(std::string_view path) const;

  // A path the user picked in a dialog: allowed from now on, whatever the globs say.
  void add_picked(std::string_view path);

 private:
  bool covered(const std::string& resolved) const;

  std::vector<std::string> allow_;
  std::vector<std::string> deny_;
  mutable std::mutex mutex_;  // guards picked_
  std::set<std::string> picked_;
};

}  // namespace qel
