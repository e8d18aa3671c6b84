/*
 * Checks that read_menu_table turns JSON text into a menu bar, or into an error when some part
 * does not fit. One test reads a submenu with every form of entry it accepts here and looks at the
 * resulting variants one by one; the other runs through texts that must be refused.
 */
#include <gtest/gtest.h>

#include "platform/core/menu_table.hpp"

using namespace qel;

namespace {

// Wraps the entries in a valid table with one submenu, so that a refusal can only come from the
// entries.
std::string table_of(const std::string& entries) {
  return R"({"menuBar": [{"title": "File", "entries": [)" + entries + "]}]}";
}

}  // namespace

TEST(MenuTable, ReadsSubmenusOfItemsPredefinedItemsAndSeparators) {
  // The first item also has "command" and "keys", which must not make the reader refuse it.
  auto bar = read_menu_table(table_of(R"(
      {"id": "file-save", "label": "Save", "accelerator": "CmdOrCtrl+S", "event": "menu:file-save",
       "command": "save", "keys": [{"key": "s"}]},
      "separator",
      {"id": "file-close", "label": "Close"},
      {"predefined": "undo", "command": "undo"},
      {"predefined": "quit", "label": "Quit"})"));
  ASSERT_TRUE(bar) << bar.error();
  ASSERT_EQ(bar.value().submenus.size(), 1u);
  const Submenu& file = bar.value().submenus[0];
  EXPECT_EQ(file.title, "File");
  // Fatal, since the lines below index up to entry 4. There, std::get throws if an entry holds the
  // other alternative.
  ASSERT_EQ(file.entries.size(), 5u);
  const auto& save = std::get<OwnItem>(file.entries[0]);
  EXPECT_EQ(save.id, "file-save");
  EXPECT_EQ(save.label, "Save");
  EXPECT_EQ(save.accelerator, "CmdOrCtrl+S");
  EXPECT_EQ(save.event, "menu:file-save");
  EXPECT_EQ(std::get<PredefinedItem>(file.entries[1]).kind, PredefinedKind::separator);
  const auto& close = std::get<OwnItem>(file.entries[2]);
  // What the JSON leaves out shows up in two ways: a missing accelerator is nullopt, a missing
  // event is the empty string.
  EXPECT_EQ(close.accelerator, std::nullopt);
  EXPECT_EQ(close.event, "");
  EXPECT_EQ(std::get<PredefinedItem>(file.entries[3]).kind, PredefinedKind::undo);
  EXPECT_EQ(std::get<PredefinedItem>(file.entries[3]).label, std::nullopt);
  EXPECT_EQ(std::get<PredefinedItem>(file.entries[4]).label, "Quit");
}

// The first six texts break the frame around the entries, from the JSON syntax to a submenu's
// title and entry list. The rest have a valid frame and one bad entry: an unknown word, a wrong
// type, a missing or empty id, a missing label, an unreadable accelerator or an unknown predefined
// name. A field of the wrong type, such as "event": null, is refused and not treated as absent.
TEST(MenuTable, RefusesWhatItCannotRead) {
  for (const std::string& text : {
           std::string("not json"),
           std::string("[]"),
           std::string(R"({"menuBar": {}})"),
           std::string(R"({"menuBar": [{"entries": []}]})"),
           std::string(R"({"menuBar": [{"title": "File"}]})"),
           std::string(R"({"menuBar": ["File"]})"),
           table_of(R"("rule")"),
           table_of("1"),
           table_of(R"({"label": "Save"})"),
           table_of(R"({"id": "", "label": "Save"})"),
           table_of(R"({"id": "file-save"})"),
           table_of(R"({"id": "file-save", "label": "Save", "accelerator": "CmdOrCtrl+Enter"})"),
           table_of(R"({"id": "file-save", "label": "Save", "accelerator": 5})"),
           table_of(R"({"id": "file-save", "label": "Save", "event": null})"),
           table_of(R"({"predefined": "print"})"),
           table_of(R"({"predefined": "quit", "label": 1})"),
       })
    EXPECT_FALSE(read_menu_table(text)) << text;
}
