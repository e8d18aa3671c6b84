#pragma once
// Which facility commands a page may call: grant sets compiled in as data, judged by one
// pure decision function.

#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/command.hpp"
#include "platform/core/result.hpp"

namespace qel {

// One grant of a command: for local pages (or none), in windows or web views whose labels
// match one of the patterns.
struct Grant {
  std::string capability;  // the grant set it came from
  bool local = true;
  std::vector<std::string> windows;
  std::vector<std::string> webviews;
};

// Allow and deny entries of a scope: objects such as {"path": …} or {"url": …}.
struct Scope {
  std::vector<nlohmann::json> allow;
  std::vector<nlohmann::json> deny;
};

struct Caller {
  std::string window;   // label of the calling window
  std::string webview;  // label of the calling web view
  bool local = false;   // the page is served from the app's own assets
};

class AccessControl {
 public:
  AccessControl() = default;

  // Reads grant sets by file name. Each holds an identifier, the execution context
  // ("local"), window and web-view patterns, the granted (and optionally denied) commands
  // per facility, and facility scopes. A value that does not parse is an error.
  static Result<AccessControl> from_capabilities(const nlohmann::json& sets);

  // Whether the caller may call the command key, whose facility parts `facility` holds. A
  // key without them is a shell command, which no grant governs.
  Status check(std::string_view key, const std::optional<FacilityKey>& facility, const Caller& caller) const;

  // The scope of a facility, applying to all its granted commands; empty when none.
  const Scope& facility_scope(std::string_view facility) const;

  const std::map<std::string, std::vector<Grant>, std::less<>>& allowed() const { return allowed_; }
  const std::map<std::string, std::vector<Grant>, std::less<>>& denied() const { return denied_; }

 private:
  std::map<std::string, std::vector<Grant>, std::less<>> allowed_;
  std::map<std::string, std::vector<Grant>, std::less<>> denied_;
  std::map<std::string, Scope, std::less<>> facility_scopes_;
};

}  // namespace qel
