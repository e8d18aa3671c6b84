/*
 * Builds a MenuBar from the table's text by descending through it: read_menu_table checks the
 * outer shape, read_submenu each submenu, and read_entry sends an entry to predefined_entry or
 * own_entry. The first error ends the whole read and travels back up as text, so a caller gets a
 * complete bar or none.
 */
#include "platform/core/menu_table.hpp"

#include <nlohmann/json.hpp>

#include <utility>

namespace qel {
namespace {

using nlohmann::json;

// Separator has no row because it is written as a bare string, which read_entry handles;
// {"predefined": "separator"} is therefore an error.
constexpr std::pair<std::string_view, PredefinedKind> kKinds[] = {
    {"about", PredefinedKind::about},   {"services", PredefinedKind::services},
    {"hide", PredefinedKind::hide},     {"hide-others", PredefinedKind::hide_others},
    {"show-all", PredefinedKind::show_all}, {"quit", PredefinedKind::quit},
    {"undo", PredefinedKind::undo},     {"redo", PredefinedKind::redo},
    {"cut", PredefinedKind::cut},       {"copy", PredefinedKind::copy},
    {"paste", PredefinedKind::paste},   {"select-all", PredefinedKind::select_all},
};

// The pointer leads into the parsed table, so it must not outlive it. Null means absent or not a
// text; wrong_type tells the two apart where that matters.
const std::string* text_at(const json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
}

// A key that is there but is not a text is an error; one that is absent is not.
bool wrong_type(const json& object, const char* key) { return object.contains(key) && !text_at(object, key); }

Result<MenuEntry> predefined_entry(const json& entry) {
  const std::string* name = text_at(entry, "predefined");
  if (!name) return Error{"a predefined item needs a kind"};
  if (wrong_type(entry, "label")) return Error{"the label of '" + *name + "' is not a text"};
  for (const auto& [kind_name, kind] : kKinds)
    if (kind_name == *name) {
      // An absent label stays nullopt and so means the default label, while an empty text is kept
      // as a label of its own.
      const std::string* label = text_at(entry, "label");
      return MenuEntry{PredefinedItem{kind, label ? std::optional<std::string>(*label) : std::nullopt}};
    }
  return Error{"no predefined item '" + *name + "'"};
}

Result<MenuEntry> own_entry(const json& entry) {
  const std::string* id = text_at(entry, "id");
  const std::string* label = text_at(entry, "label");
  // The label may be empty, the id may not.
  if (!id || id->empty() || !label) return Error{"an item needs an id and a label"};
  if (wrong_type(entry, "accelerator") || wrong_type(entry, "event"))
    return Error{"the accelerator or event of '" + *id + "' is not a text"};
  OwnItem item{*id, *label, true, std::nullopt, ""};
  if (const std::string* accelerator = text_at(entry, "accelerator")) {
    // Parsed only as a check; the item keeps the text itself.
    if (!parse_accelerator(*accelerator)) return Error{"the accelerator of '" + *id + "' cannot be read"};
    item.accelerator = *accelerator;
  }
  if (const std::string* event = text_at(entry, "event")) item.event = *event;
  return MenuEntry{std::move(item)};
}

Result<MenuEntry> read_entry(const json& entry) {
  // Comparing with a value that is not a text is simply false, so this can come before the object
  // check.
  if (entry == "separator") return MenuEntry{PredefinedItem{PredefinedKind::separator, std::nullopt}};
  if (!entry.is_object()) return Error{"an entry is \"separator\" or an object"};
  // The key's presence alone decides, so an entry whose "predefined" is not a text is refused even
  // if it also has an id and a label.
  return entry.contains("predefined") ? predefined_entry(entry) : own_entry(entry);
}

Result<Submenu> read_submenu(const json& submenu) {
  const std::string* title = submenu.is_object() ? text_at(submenu, "title") : nullptr;
  // contains must come before the lookup: indexing a const JSON object with a missing key is
  // undefined.
  if (!title || !submenu.contains("entries") || !submenu["entries"].is_array())
    return Error{"a submenu needs a title and entries"};
  Submenu read{*title, true, {}};
  for (const json& entry : submenu["entries"]) {
    auto item = read_entry(entry);
    // The title tells where the error lies, as in "File: an item needs an id and a label".
    if (!item) return Error{*title + ": " + item.error()};
    read.entries.push_back(item.take());
  }
  return read;
}

}  // namespace

Result<MenuBar> read_menu_table(std::string_view text) {
  // With false as the third argument a syntax error gives a discarded value instead of an
  // exception.
  const json table = json::parse(text, nullptr, false);
  if (table.is_discarded()) return Error{"the menu table is not JSON"};
  if (!table.is_object() || !table.contains("menuBar") || !table["menuBar"].is_array())
    return Error{"the menu table has no \"menuBar\" list"};
  MenuBar read;
  for (const json& submenu : table["menuBar"]) {
    auto sub = read_submenu(submenu);
    if (!sub) return Error{sub.error()};
    read.submenus.push_back(sub.take());
  }
  return read;
}

}  // namespace qel
