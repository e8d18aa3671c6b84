/*
 * Turns JSON grant sets into lookup tables and judges facility commands against them. Reading a
 * set builds one Grant from its identifier, "local" flag and patterns, then copies it under each
 * command key the set lists, in the allowed or the denied table, while scopes collect per
 * facility. A decision consults the denied table before the allowed one and asks of each grant
 * filed under the key whether it covers the caller. The first invalid value ends the reading and
 * drops the tables built so far, so a caller gets either the whole configuration or an error.
 */
#include "platform/core/access_control.hpp"

#include <algorithm>
#include <array>

#include "platform/core/glob.hpp"

namespace qel {
namespace {

using nlohmann::json;

// The platform's core modules and the facilities that this program can register.
constexpr std::array<std::string_view, 16> kFacilities{
    "app",       "event",  "image", "menu", "path",   "resources", "tray",    "webview",
    "window",    "deep-link", "dialog", "fs", "opener", "process", "updater", "window-state"};

// The match is exact and case-sensitive. A grant set naming a facility outside kFacilities fails
// to load, so a new facility has to join that array, and its size has to grow, before a set can
// mention it.
bool known_facility(std::string_view name) {
  return std::find(kFacilities.begin(), kFacilities.end(), name) != kFacilities.end();
}

// For example "main-*" passes, while "main?" and the empty string fail.
bool label_pattern_valid(std::string_view pattern) {
  if (pattern.empty()) return false;
  return std::all_of(pattern.begin(), pattern.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '/' || c == ':' || c == '*';
  });
}

// Neither "|" nor ":" is accepted, so a key built as "plugin:<facility>|<command>" splits in one
// way only. "set_title" passes, "setTitle" does not.
bool command_name_valid(std::string_view name) {
  if (name.empty()) return false;
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
}

bool any_matches(const std::vector<std::string>& patterns, std::string_view label) {
  return std::any_of(patterns.begin(), patterns.end(),
                     [&](const std::string& p) { return glob_match(p, label); });
}

// The local flag must be equal on both sides: a grant with local false covers remote pages only,
// not both kinds. After that one match in either list is enough, and a grant whose two lists are
// empty covers nobody.
bool grant_matches(const Grant& grant, const Caller& caller) {
  if (grant.local != caller.local) return false;
  return any_matches(grant.windows, caller.window) || any_matches(grant.webviews, caller.webview);
}

Result<std::vector<std::string>> read_patterns(const json& set, const char* key, const std::string& file) {
  std::vector<std::string> patterns;
  // A missing key means no patterns, not an error. The test must also precede set[key], because
  // the const operator[] of the JSON library requires the key to exist.
  if (!set.contains(key)) return patterns;
  if (!set[key].is_array()) return Error{file + ": \"" + key + "\" must be a list of patterns"};
  for (const json& p : set[key]) {
    // The type is tested first, since get<std::string>() throws on a value that is not a string.
    if (!p.is_string() || !label_pattern_valid(p.get<std::string>()))
      return Error{file + ": invalid " + key + " pattern " + p.dump()};
    patterns.push_back(p.get<std::string>());
  }
  return patterns;
}

using GrantTable = std::map<std::string, std::vector<Grant>, std::less<>>;

// Serves both the "commands" and the "denied" member, with the table to fill passed in. On an
// error the table may already hold some entries, so the caller must discard it.
Status read_commands(const json& set, const char* key, const Grant& grant, const std::string& file,
                     GrantTable& table) {
  if (!set.contains(key)) return ok_status();
  if (!set[key].is_object()) return Error{file + ": \"" + key + "\" must map facilities to command lists"};
  for (const auto& [facility, commands] : set[key].items()) {
    if (!known_facility(facility)) return Error{file + ": unknown facility \"" + facility + "\""};
    if (!commands.is_array()) return Error{file + ": the commands of \"" + facility + "\" must be a list"};
    for (const json& command : commands) {
      if (!command.is_string() || !command_name_valid(command.get<std::string>()))
        return Error{file + ": invalid command name " + command.dump() + " of \"" + facility + "\""};
      // With facility "window" and command "set_title" the grant is filed under
      // "plugin:window|set_title". Grants from several sets gather in the same list instead of
      // replacing one another.
      table["plugin:" + facility + "|" + command.get<std::string>()].push_back(grant);
    }
  }
  return ok_status();
}

Status read_scopes(const json& set, const std::string& file, std::map<std::string, Scope, std::less<>>& scopes) {
  if (!set.contains("scopes")) return ok_status();
  if (!set["scopes"].is_object()) return Error{file + ": \"scopes\" must map facilities to scopes"};
  for (const auto& [facility, scope] : set["scopes"].items()) {
    if (!known_facility(facility)) return Error{file + ": unknown facility \"" + facility + "\" in scopes"};
    // Creates the scope at the first mention and finds it again later, so the entries of several
    // sets for one facility add up.
    Scope& into = scopes[facility];
    for (const char* list : {"allow", "deny"}) {
      if (!scope.contains(list)) continue;
      if (!scope[list].is_array()) return Error{file + ": the " + list + " list of \"" + facility + "\" must be a list"};
      for (const json& entry : scope[list]) {
        if (!entry.is_object()) return Error{file + ": scope entries must be objects"};
        (std::string_view(list) == "allow" ? into.allow : into.deny).push_back(entry);
      }
    }
  }
  return ok_status();
}

}  // namespace

Result<AccessControl> AccessControl::from_capabilities(const json& sets) {
  AccessControl acl;
  if (!sets.is_object()) return Error{"the grant sets must be an object keyed by file name"};
  for (const auto& [file, set] : sets.items()) {
    if (!set.is_object()) return Error{file + ": a grant set must be an object"};
    Grant grant;
    grant.capability = set.value("identifier", "");
    if (grant.capability.empty()) return Error{file + ": the grant set has no identifier"};
    // Checked before value() below reads it, because value() throws when the member exists with
    // another type.
    if (set.contains("local") && !set["local"].is_boolean()) return Error{file + ": \"local\" must be true or false"};
    grant.local = set.value("local", true);
    auto windows = read_patterns(set, "windows", file);
    if (!windows) return Error{windows.error()};
    auto webviews = read_patterns(set, "webviews", file);
    if (!webviews) return Error{webviews.error()};
    grant.windows = windows.take();
    grant.webviews = webviews.take();
    // The grant is copied into the tables here, so its flag and patterns must be complete by now;
    // later changes to it would not reach the copies.
    if (auto s = read_commands(set, "commands", grant, file, acl.allowed_); !s) return Error{s.error()};
    if (auto s = read_commands(set, "denied", grant, file, acl.denied_); !s) return Error{s.error()};
    if (auto s = read_scopes(set, file, acl.facility_scopes_); !s) return Error{s.error()};
  }
  return acl;
}

Status AccessControl::check(std::string_view key, const std::optional<FacilityKey>& facility,
                            const Caller& caller) const {
  if (!facility) return ok_status();
  const std::string where = " (window \"" + caller.window + "\"" + (caller.local ? "" : ", remote page") + ")";
  // Denials come first, so a matching one wins over any grant. One that covers other callers only
  // has no effect here, and the allowed table decides.
  if (auto it = denied_.find(key); it != denied_.end()) {
    for (const Grant& g : it->second)
      if (grant_matches(g, caller)) return Error{std::string(key) + " is denied by the access control" + where};
  }
  auto it = allowed_.find(key);
  // No set grants the command at all, whereas the last error below means that it is granted, but
  // not to this caller.
  if (it == allowed_.end()) return Error{std::string(key) + " is not allowed by the access control"};
  for (const Grant& g : it->second)
    if (grant_matches(g, caller)) return ok_status();
  return Error{std::string(key) + " is not allowed for this page" + where};
}

const Scope& AccessControl::facility_scope(std::string_view facility) const {
  // Static, so that the returned reference stays valid when the facility has no scope. A reference
  // to a stored scope lives only as long as this object.
  static const Scope none;
  auto it = facility_scopes_.find(facility);
  return it == facility_scopes_.end() ? none : it->second;
}

}  // namespace qel
