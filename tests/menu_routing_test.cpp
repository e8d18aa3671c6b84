/*
 * Checks how a menu selection becomes a route: an action, a window label and, for emitted ones, an
 * event name. The route helper feeds route_menu_selection with a set of open labels in place of
 * real windows, so each case is plain data. The cases cover the target window when the pick names
 * none, the fallback to "main", picks tied to a window, and ids that match nothing.
 */
#include <gtest/gtest.h>

#include <set>

#include "src/shell/menu_bar.hpp"

using namespace qel;

namespace {

// Puts the given window last so that most cases can omit it; route_menu_selection takes it second.
// An empty given label means that the pick names no window.
std::optional<MenuRoute> route(std::string_view id, const std::string& last, std::set<std::string> open,
                               const std::string& given = "") {
  return route_menu_selection(id, given, last, [&](const std::string& label) { return open.count(label) > 0; });
}

MenuRoute emit(const char* label, const char* event) { return {MenuRoute::Action::emit, label, event}; }
MenuRoute close(const char* label) { return {MenuRoute::Action::close, label, {}}; }

}  // namespace

// Event names do not follow from ids by one rule: "file-new" becomes "menu:file-new",
// "view-zoom-in" loses its "view-" prefix, and "app-check-updates" becomes
// "menu:check-for-updates".
TEST(MenuRouting, EachOfTheElevenIdsGoesToTheLastFocusedWindow) {
  const std::string w = "window-w0000000000000003";
  const std::pair<const char*, std::optional<MenuRoute>> table[] = {
      {"file-new", emit(w.c_str(), "menu:file-new")},
      {"file-open", emit(w.c_str(), "menu:file-open")},
      {"file-open-url", emit(w.c_str(), "menu:file-open-url")},
      {"file-save", emit(w.c_str(), "menu:file-save")},
      {"file-save-as", emit(w.c_str(), "menu:file-save-as")},
      {"file-close", close(w.c_str())},
      {"view-zoom-in", emit(w.c_str(), "menu:zoom-in")},
      {"view-zoom-out", emit(w.c_str(), "menu:zoom-out")},
      {"view-fit", emit(w.c_str(), "menu:fit")},
      {"view-toggle-panel", emit(w.c_str(), "menu:toggle-panel")},
      {"app-check-updates", emit(w.c_str(), "menu:check-for-updates")},
  };
  for (const auto& [id, expected] : table) EXPECT_EQ(route(id, w, {"main", w}), expected) << id;
  EXPECT_EQ(menu_event_name("file-close"), std::nullopt);  // the shell closes the window itself
}

TEST(MenuRouting, FallsBackToMainAndDropsTheSelectionWhenNeitherWindowExists) {
  const std::string gone = "window-w0000000000000000";
  EXPECT_EQ(route("file-save", gone, {"main"}), emit("main", "menu:file-save"));
  // Another open window is no substitute for the one that has gone; the fallback is "main" alone.
  EXPECT_EQ(route("file-close", gone, {"main", "window-w0000000000000001"}), close("main"));
  EXPECT_EQ(route("file-save", "main", {"main"}), emit("main", "menu:file-save"));
  EXPECT_EQ(route("file-save", gone, {}), std::nullopt);
  EXPECT_EQ(route("file-close", gone, {"window-w0000000000000001"}), std::nullopt);
  EXPECT_EQ(route("file-close", "main", {"window-w0000000000000001"}), std::nullopt);
}

// A pick acts on the window it was made in, also when another one has the focus by the time it
// acts; when that window has gone meanwhile, on none.
TEST(MenuRouting, APickGoesToTheWindowItWasMadeInOrNowhere) {
  const std::string w = "window-w0000000000000003";
  EXPECT_EQ(route("file-close", w, {"main", w}, "main"), close("main"));
  EXPECT_EQ(route("file-save", "main", {"main", w}, w), emit(w.c_str(), "menu:file-save"));
  // A given window that is not open ends the search: "main" is open and last focused here, and
  // still gets nothing.
  EXPECT_EQ(route("file-close", "main", {"main"}, w), std::nullopt);
  EXPECT_EQ(route("file-saved", "main", {"main", w}, w), std::nullopt);
}

TEST(MenuRouting, IdsAreMatchedExactlyOverTheWholeText) {
  // Near misses in case, spaces and length, and also event names such as "menu:file-save", which
  // must not pass for ids.
  for (const char* id : {"File-Save", "file-save ", " file-save", "file-sav", "FILE-CLOSE", "file-close ", "", "quit",
                         "copy", "menu:file-save", "zoom-in"})
    EXPECT_EQ(route(id, "main", {"main"}), std::nullopt) << '"' << id << '"';
}
