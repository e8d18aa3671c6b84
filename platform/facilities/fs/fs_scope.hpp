#pragma once
// The file-system scope: compiled allow and deny path globs over the user's base folders,
// plus the files picked in dialogs (platform/core/picked_paths.hpp).

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/access_control.hpp"
#include "platform/core/picked_paths.hpp"
#include "platform/core/result.hpp"

namespace qel {

// Base-folder variables ("$HOME", "$DOCUMENT", …) and the folders they stand for; a
// variable without a folder leaves the patterns that use it matching nothing.
using BaseDirs = std::map<std::string, std::string, std::less<>>;

class FsScope {
 public:
  // `picked` is to outlive the scope.
  FsScope(const Scope& scope, const BaseDirs& dirs, const PickedPaths& picked);

  // The resolved path when the scope covers it (a deny entry wins over allow entries and
  // picks), else the refusal.
  Result<std::string> admit(std::string_view path) const;

 private:
  bool covered(const std::string& resolved) const;

  std::vector<std::string> allow_;
  std::vector<std::string> deny_;
  const PickedPaths& picked_;
};

}  // namespace qel
