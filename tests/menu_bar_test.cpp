/*
 * Checks the shell's menu bar at two levels: the data that shell_menu_bar returns, and what
 * build_menu does with it on an app over a fake runtime. The data tests walk submenus and entries
 * and flatten them into text lines or maps keyed by item id, so a single comparison covers the
 * whole bar. The install test selects the same item before a failed build, after it and after a
 * successful one, and reads the effect from the close requests the runtime recorded.
 */
#include <gtest/gtest.h>

#include <map>

#include "src/shell/menu_bar.hpp"
#include "src/shell/records.hpp"
#include "src/shell/run_events.hpp"
#include "tests/fake_app.hpp"

using namespace qel;
using namespace qel::testing;

namespace {

// Gives an app that has its records and has run but has no menu built, so the caller decides when
// build_menu is called.
TestApp shell_app() {
  TestApp t = make_test_app({}, nullptr, {"window-w0000000000000000"});  // running makes "main"
  create_records(*t.app);
  t.app->run(&handle_run_event);  // the fake loop ends at once; the callback stays installed
  return t;
}

// One line per entry: "own <id> <label> <accelerator>", "pre <kind> <label>", "---".
std::string describe(const MenuEntry& entry) {
  if (auto* item = std::get_if<OwnItem>(&entry))
    return "own " + item->id + " " + item->label + " " + item->accelerator.value_or("-") +
           (item->enabled ? "" : " disabled");
  const auto& pre = std::get<PredefinedItem>(entry);
  // Indexed by the numeric value of PredefinedKind, so the names must stay in the order of its
  // enumerators; a kind inserted there without a name here shifts every text after it.
  static const char* kinds[] = {"separator", "about", "services", "hide", "hide-others", "show-all", "quit",
                                "undo",      "redo",  "cut",      "copy", "paste",       "select-all"};
  if (pre.kind == PredefinedKind::separator) return "---";
  return std::string("pre ") + kinds[static_cast<int>(pre.kind)] + " " + pre.label.value_or("(default)");
}

}  // namespace

TEST(ShellMenuBar, HasTheFourSubmenusWithTheirEntriesInOrder) {
  MenuBar bar = shell_menu_bar();
  std::vector<std::vector<std::string>> got;
  std::vector<std::string> titles;
  for (const Submenu& sub : bar.submenus) {
    EXPECT_TRUE(sub.enabled) << sub.title;
    titles.push_back(sub.title);
    // The reference is used only until the next submenu's emplace_back, which may move the inner
    // vectors.
    auto& lines = got.emplace_back();
    for (const MenuEntry& entry : sub.entries) lines.push_back(describe(entry));
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"QEL Studio", "File", "Edit", "View"}));
  // A final "-" stands for an item without an accelerator, and "(default)" for a predefined item
  // without a label of its own. In "CmdOrCtrl+-" the dash is the key itself.
  const std::vector<std::vector<std::string>> expected{
      {"pre about QEL Studio", "---", "own app-check-updates Check for Updates\u2026 -", "---",
       "pre services (default)", "---", "pre hide (default)", "pre hide-others (default)", "pre show-all (default)",
       "---", "pre quit Quit QEL Studio"},
      {"own file-new New CmdOrCtrl+N", "own file-open Open\u2026 CmdOrCtrl+O", "own file-open-url Open by URL\u2026 -",
       "---", "own file-save Save CmdOrCtrl+S", "own file-save-as Save As\u2026 CmdOrCtrl+Shift+S", "---",
       "own file-close Close Window CmdOrCtrl+W"},
      {"pre undo (default)", "pre redo (default)", "---", "pre cut (default)", "pre copy (default)",
       "pre paste (default)", "pre select-all (default)"},
      {"own view-zoom-in Zoom In CmdOrCtrl+Plus", "own view-zoom-out Zoom Out CmdOrCtrl+-",
       "own view-fit Fit to Screen CmdOrCtrl+0", "---", "own view-toggle-panel Toggle Panel CmdOrCtrl+\\"},
  };
  EXPECT_EQ(got, expected);
}

TEST(ShellMenuBar, EllipsesAreTheSingleCharacterU2026) {
  std::map<std::string, std::string> labels;
  // The range names a data member of the returned bar, which keeps a temporary bar alive for the
  // whole loop; going through a function that returns a reference into it would not.
  for (const Submenu& sub : shell_menu_bar().submenus)
    for (const MenuEntry& entry : sub.entries)
      if (auto* item = std::get_if<OwnItem>(&entry)) labels[item->id] = item->label;
  EXPECT_EQ(labels["app-check-updates"], "Check for Updates\xE2\x80\xA6");
  // Sizes count bytes: 17 for "Check for Updates" plus 3 for the UTF-8 form of U+2026 make 20, and
  // "Open" gives 4 + 3 = 7.
  EXPECT_EQ(labels["app-check-updates"].size(), 20u);
  EXPECT_EQ(labels["file-open"], "Open\xE2\x80\xA6");
  EXPECT_EQ(labels["file-open"].size(), 7u);
  EXPECT_EQ(labels["file-open-url"], "Open by URL\xE2\x80\xA6");
  EXPECT_EQ(labels["file-save-as"], "Save As\xE2\x80\xA6");
  for (const auto& [id, label] : labels) {
    EXPECT_EQ(label.find("..."), std::string::npos) << id;
    // Toolkits read "&" or "_" in a label as the mark of a mnemonic key, so neither character may
    // occur.
    EXPECT_EQ(label.find_first_of("&_"), std::string::npos) << id;
  }
}

TEST(ShellMenuBar, EveryAcceleratorTextReadsAsCtrlWithItsKey) {
  std::map<std::string, Accelerator> shortcuts;
  for (const Submenu& sub : shell_menu_bar().submenus)
    for (const MenuEntry& entry : sub.entries)
      if (auto* item = std::get_if<OwnItem>(&entry); item && item->accelerator) {
        auto parsed = parse_accelerator(*item->accelerator);
        // Fatal, because the next line dereferences the parse result.
        ASSERT_TRUE(parsed) << *item->accelerator;
        shortcuts[item->id] = *parsed;
      }
  auto ctrl = [](const char* key, bool shift = false) { return Accelerator{.ctrl = true, .shift = shift, .key = key}; };
  // Comparing the whole map also shows that items missing from it, such as file-open-url, carry no
  // accelerator. The text "CmdOrCtrl+Plus" has to come out as the key "+".
  EXPECT_EQ(shortcuts, (std::map<std::string, Accelerator>{{"file-new", ctrl("N")},
                                                          {"file-open", ctrl("O")},
                                                          {"file-save", ctrl("S")},
                                                          {"file-save-as", ctrl("S", true)},
                                                          {"file-close", ctrl("W")},
                                                          {"view-zoom-in", ctrl("+")},
                                                          {"view-zoom-out", ctrl("-")},
                                                          {"view-fit", ctrl("0")},
                                                          {"view-toggle-panel", ctrl("\\")}}));
}

TEST(BuildMenu, InstallsTheShellBarThenRegistersTheHandler) {
  TestApp t = shell_app();
  t.app->menu_item_selected("", "file-close");
  EXPECT_TRUE(t.runtime->close_requests.empty());  // no handler yet

  t.runtime->fail_menu_bar = "no menu today";
  auto failed = build_menu(*t.app);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "no menu today");
  t.app->menu_item_selected("", "file-close");
  // A build that fails to install the bar must not leave the selection handler registered either.
  EXPECT_TRUE(t.runtime->close_requests.empty());

  t.runtime->fail_menu_bar.reset();
  ASSERT_TRUE(build_menu(*t.app));
  ASSERT_TRUE(t.runtime->menu_bar);
  EXPECT_EQ(t.runtime->menu_bar->submenus.size(), 4u);
  t.app->menu_item_selected("", "file-close");
  // Exactly one entry: the two earlier selections were dropped, not kept until a handler existed.
  EXPECT_EQ(t.runtime->close_requests, std::vector<std::string>{"main"});
}

