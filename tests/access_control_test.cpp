/*
 * Checks which window may call which command, first against the grants compiled into the program
 * and then against small grant sets written in the tests. Both go through AccessControl::check
 * with a key, the facility key read from it, and a caller made of a window label and a local flag.
 * The expected counts and patterns are spelled out here, so a change to the compiled grants has to
 * be made in these tests too.
 */
#include <gtest/gtest.h>

#include "platform/core/access_control.hpp"
#include "platform/core/app_config.hpp"

using namespace qel;
using nlohmann::json;

namespace {

// Built once and kept for the whole run, so the references handed out stay valid; the asset table
// can be empty because only the access part is used.
const AccessControl& compiled() {
  static const AppContext context = build_app_context(AssetTable({}, {}));
  return context.access;
}

// The label fills both of the caller's name fields, so a window and its page always go by the same
// name here.
bool allowed(std::string_view key, std::string window, bool local = true) {
  return compiled().check(key, read_facility_key(key), Caller{window, window, local}).ok();
}

}  // namespace

TEST(AccessControlCompiledGrants, GrantOneHundredAndNineCommandsOnceEachTo3For_w_AndTheRestForWindowDash) {
  size_t for_documents = 0, for_window_state = 0;
  for (const auto& [key, grants] : compiled().allowed()) {
    // An assertion rather than an expectation, because the next line reads the first grant.
    ASSERT_EQ(grants.size(), 1u) << key;
    const Grant& g = grants[0];
    EXPECT_TRUE(g.local) << key;
    EXPECT_TRUE(g.webviews.empty()) << key;
    // Compares the whole list, order included, so the same patterns in another order count as
    // unexpected.
    if (g.windows == std::vector<std::string>{"main", "window-*"}) ++for_documents;
    else if (g.windows == std::vector<std::string>{"main", "w*"}) ++for_window_state;
    else ADD_FAILURE() << key << " has unexpected window patterns";
  }
  // 106 and 3 make up the 109 keys; a new grant changes one of the two counts.
  EXPECT_EQ(for_documents, 106u);
  EXPECT_EQ(for_window_state, 3u);
  EXPECT_TRUE(compiled().denied().empty());
}

TEST(AccessControlCompiledGrants, LabelsByKeys) {
  struct Case {
    std::string window;
    bool documents;     // the 106 grants of document windows
    bool window_state;  // the three window-state grants
  };
  // The star also matches nothing, so "w" fits "w*", and "window-w0000000000000000" fits both
  // "window-*" and "w*". "w-foo" fits only the second. "main" has no star and must match exactly,
  // which leaves out "main2" and, by case, "Main".
  const std::vector<Case> labels{
      {"main", true, true},
      {"window-w0000000000000000", true, true},
      {"window-w00000000000000ff", true, true},
      {"w", false, true},
      {"wx", false, true},
      {"w-foo", false, true},
      {"Main", false, false},
      {"other", false, false},
      {"", false, false},
      {"main2", false, false},
  };
  // A sample from several facilities, standing for the 106 keys that share the same window
  // patterns.
  const std::vector<std::string> document_keys{"plugin:dialog|ask",         "plugin:dialog|open",
                                               "plugin:fs|write_text_file", "plugin:window|destroy",
                                               "plugin:event|listen",       "plugin:process|restart",
                                               "plugin:opener|open_url",    "plugin:app|platform_version"};
  const std::vector<std::string> window_state_keys{"plugin:window-state|filename", "plugin:window-state|restore_state",
                                                   "plugin:window-state|save_window_state"};
  for (const Case& c : labels) {
    for (const auto& key : document_keys) EXPECT_EQ(allowed(key, c.window), c.documents) << key << " in " << c.window;
    for (const auto& key : window_state_keys)
      EXPECT_EQ(allowed(key, c.window), c.window_state) << key << " in " << c.window;
  }
}

TEST(AccessControlCompiledGrants, KeysThatNoWindowMayCall) {
  // Some are well-formed names that no grant lists; the others are malformed: an empty command, an
  // empty facility, no bar, a capital letter, a trailing blank.
  for (std::string key : {"plugin:dialog|confirm", "plugin:process|exit", "plugin:fs|remove", "plugin:fs|read_dir",
                          "plugin:fs|exists", "plugin:fs|mkdir", "plugin:fs|rename", "plugin:opener|open_path",
                          "plugin:window|set_position", "plugin:window|set_size", "plugin:foo|bar", "plugin:dialog|",
                          "plugin:|ask", "plugin:dialog", "plugin:Dialog|ask", "plugin:dialog|ask "}) {
    // Between them these labels match every pattern in the compiled grants, so a refusal comes
    // from the key and not from the window.
    for (std::string window : {"main", "window-w0000000000000000", "w"}) EXPECT_FALSE(allowed(key, window)) << key;
  }
}

TEST(AccessControlCompiledGrants, ARemotePageMayCallNoFacilityCommandButShellCommandsPassTheGrants) {
  // "main" holds these grants when local, so only the remote origin can be the cause of the
  // refusal.
  for (std::string key : {"plugin:dialog|ask", "plugin:fs|read_text_file", "plugin:window-state|filename"})
    EXPECT_FALSE(allowed(key, "main", /*local=*/false)) << key;
  // Keys without the "plugin:" prefix pass whatever the window, even an unknown name or an empty
  // label.
  for (std::string key : {"get_pending_file", "open_new_window", "anything"})
    for (std::string window : {"main", "other", ""}) EXPECT_TRUE(allowed(key, window)) << key;
}

TEST(AccessControlCompiledGrants, FacilityScopes) {
  const Scope& fs = compiled().facility_scope("fs");
  // The size is asserted first because index 7 is read below.
  ASSERT_EQ(fs.allow.size(), 8u);
  EXPECT_EQ(fs.allow[0], json({{"path", "$HOME"}}));
  EXPECT_EQ(fs.allow[7], json({{"path", "$DESKTOP/**"}}));
  EXPECT_TRUE(fs.deny.empty());
  const Scope& opener = compiled().facility_scope("opener");
  ASSERT_EQ(opener.allow.size(), 4u);
  EXPECT_EQ(opener.allow[3], json({{"url", "https://*"}}));
  // A facility without scope entries gives an empty scope, not an error.
  EXPECT_TRUE(compiled().facility_scope("dialog").allow.empty());
}

TEST(AccessControlGrantSets, ADeniedCommandIsRefusedWhereItsGrantMatches) {
  // Set "a" both grants and denies "open", and the denial wins in its windows. It does not reach
  // "tool", which matches only set "b", and "b" in turn grants no "ask" there.
  json sets = {{"a.json",
                {{"identifier", "a"},
                 {"windows", {"main", "doc-*"}},
                 {"commands", {{"dialog", {"ask", "open"}}}},
                 {"denied", {{"dialog", {"open"}}}}}},
               {"b.json", {{"identifier", "b"}, {"windows", {"tool"}}, {"commands", {{"dialog", {"open"}}}}}}};
  auto acl = AccessControl::from_capabilities(sets);
  ASSERT_TRUE(acl) << acl.error();
  auto may = [&](std::string_view key, std::string window) {
    return acl.value().check(key, read_facility_key(key), Caller{window, window, true}).ok();
  };
  EXPECT_TRUE(may("plugin:dialog|ask", "doc-1"));
  EXPECT_FALSE(may("plugin:dialog|open", "main"));
  EXPECT_TRUE(may("plugin:dialog|open", "tool"));
  EXPECT_FALSE(may("plugin:dialog|ask", "tool"));
}

TEST(AccessControlGrantSets, AValueThatDoesNotParseIsAnError) {
  // Each set has a single fault, named by its text, so a failure tells which rule was not applied.
  const std::vector<std::pair<std::string, json>> bad{
      {"no identifier", {{"windows", {"main"}}}},
      {"a blank in a pattern", {{"identifier", "x"}, {"windows", {"main window"}}}},
      {"an empty pattern", {{"identifier", "x"}, {"windows", {""}}}},
      {"windows not a list", {{"identifier", "x"}, {"windows", "main"}}},
      {"an unknown facility", {{"identifier", "x"}, {"commands", {{"shell", {"execute"}}}}}},
      {"commands not a list", {{"identifier", "x"}, {"commands", {{"fs", "read_file"}}}}},
      {"a bad command name", {{"identifier", "x"}, {"commands", {{"fs", {"read file"}}}}}},
      {"local not a boolean", {{"identifier", "x"}, {"local", "yes"}}},
      {"a scope entry not an object", {{"identifier", "x"}, {"scopes", {{"fs", {{"allow", {"$HOME"}}}}}}}},
  };
  for (const auto& [what, set] : bad) EXPECT_FALSE(AccessControl::from_capabilities({{"f.json", set}})) << what;
}
