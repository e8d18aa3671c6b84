#pragma once
// The menu facility's model: a bar of submenus holding own items (reported to the
// application by id) and predefined items (carried out by the facility itself).

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qel {

enum class PredefinedKind {
  separator,
  about,
  services,
  hide,
  hide_others,
  show_all,
  quit,
  undo,
  redo,
  cut,
  copy,
  paste,
  select_all,
};

struct OwnItem {
  std::string id;
  std::string label;
  bool enabled = true;
  std::optional<std::string> accelerator;  // e.g. "CmdOrCtrl+Shift+S"
  std::string event;                       // what the application sends for it; empty: none
};

struct PredefinedItem {
  PredefinedKind kind;
  std::optional<std::string> label;  // none: the facility's default label for the kind
};

using MenuEntry = std::variant<OwnItem, PredefinedItem>;

struct Submenu {
  std::string title;
  bool enabled = true;
  std::vector<MenuEntry> entries;
};

struct MenuBar {
  std::vector<Submenu> submenus;
};

// A keyboard shortcut: modifiers and one key. The key is an upper-case letter, a digit,
// a single printable ASCII character ("+", "-", "\\", ...) or a function key ("F1".."F24").
struct Accelerator {
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
  bool super = false;
  std::string key;

  bool operator==(const Accelerator&) const = default;
};

// Reads an accelerator text: modifier tokens and one key joined by "+", modifiers first.
// A text that cannot be read gives none.
std::optional<Accelerator> parse_accelerator(std::string_view text);

// The facility's default label of a predefined item ("_" marks the mnemonic letter) and
// its default shortcut.
std::string default_label(PredefinedKind kind);
std::optional<Accelerator> default_shortcut(PredefinedKind kind);

// Predefined items whose shortcut belongs to the page: it is shown beside the label but the
// key itself goes on to the web view.
bool shortcut_reaches_page(PredefinedKind kind);

// The keys that picking such an item sends to its window, as if typed: its shortcut, except
// redo, which sends Ctrl+Shift+Z, the redo key of both the canvas and the engine's text boxes.
// None for the other items.
std::optional<Accelerator> keys_sent_to_page(PredefinedKind kind);

// What picking a predefined item does in its window: hide minimizes the window (a hidden
// window could not be brought back), quit asks the application to quit, the page's items send
// their keys (keys_sent_to_page) to the window as key input, and the others do nothing.
enum class PredefinedEffect { nothing, minimize_window, quit_application, send_keys };
PredefinedEffect predefined_effect(PredefinedKind kind);

}  // namespace qel
