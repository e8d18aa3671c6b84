/*
 * Reads accelerator text into modifiers and a key, and holds the tables for the predefined items.
 * parse_accelerator peels tokens off the front: apply_modifier takes each one before the last,
 * read_key the last. The predefined functions build on each other: shortcut_reaches_page picks the
 * editing kinds, keys_sent_to_page gives their keys, and predefined_effect turns having such keys
 * into send_keys.
 */
#include "platform/core/menu.hpp"

#include <cctype>
#include <charconv>

namespace qel {
namespace {

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // std::tolower is undefined for negative values other than EOF, hence the casts to unsigned
  // char.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

bool apply_modifier(std::string_view token, Accelerator& accelerator) {
  // Each return sets the flag and answers true in one step; naming a modifier twice changes
  // nothing.
  for (std::string_view name : {"CmdOrCtrl", "CommandOrControl", "Ctrl", "Control"})
    if (equals_ignoring_case(token, name)) return accelerator.ctrl = true;
  if (equals_ignoring_case(token, "Shift")) return accelerator.shift = true;
  for (std::string_view name : {"Alt", "Option"})
    if (equals_ignoring_case(token, name)) return accelerator.alt = true;
  for (std::string_view name : {"Super", "Meta"})
    if (equals_ignoring_case(token, name)) return accelerator.super = true;
  return false;
}

std::optional<std::string> read_key(std::string_view token) {
  if (equals_ignoring_case(token, "Plus")) return "+";
  if (equals_ignoring_case(token, "Minus")) return "-";
  if (token.size() == 1) {
    unsigned char c = static_cast<unsigned char>(token[0]);
    // Refuses the space, control characters and every byte outside ASCII; what remains is
    // uppercased, so "a" and "A" give the same key.
    if (c <= ' ' || c >= 0x7f) return std::nullopt;
    return std::string(1, static_cast<char>(std::toupper(c)));
  }
  // A lone "F" was already taken as the letter above.
  if (token.size() >= 2 && (token[0] == 'F' || token[0] == 'f')) {
    unsigned n = 0;
    auto [end, ec] = std::from_chars(token.data() + 1, token.data() + token.size(), n);
    // The whole token must be a number from 1 to 24 without a leading zero: "f5" gives "F5", while
    // "F05", "F5x" and "F25" are refused.
    if (ec == std::errc() && end == token.data() + token.size() && token[1] != '0' && n >= 1 && n <= 24)
      return "F" + std::to_string(n);
  }
  return std::nullopt;
}

}  // namespace

std::optional<Accelerator> parse_accelerator(std::string_view text) {
  Accelerator accelerator;
  for (;;) {
    // "Ctrl++" splits at the first plus, leaving "+", which is the key. "Ctrl+" has its only plus
    // at the end, so the whole text goes to read_key and is refused, as is an empty text.
    size_t plus = text.find('+');
    // The last token is the key; a trailing "+" after a separator names the plus key itself.
    if (plus == std::string_view::npos || plus == text.size() - 1) {
      auto key = read_key(text);
      if (!key) return std::nullopt;
      accelerator.key = *key;
      return accelerator;
    }
    if (!apply_modifier(text.substr(0, plus), accelerator)) return std::nullopt;
    text.remove_prefix(plus + 1);
  }
}

std::string default_label(PredefinedKind kind) {
  switch (kind) {
    case PredefinedKind::separator: return "";
    case PredefinedKind::about: return "About";
    case PredefinedKind::services: return "Services";
    case PredefinedKind::hide: return "_Hide";
    case PredefinedKind::hide_others: return "Hide Others";
    case PredefinedKind::show_all: return "Show All";
    case PredefinedKind::quit: return "_Quit";
    case PredefinedKind::undo: return "Undo";
    case PredefinedKind::redo: return "Redo";
    case PredefinedKind::cut: return "Cu_t";
    case PredefinedKind::copy: return "_Copy";
    case PredefinedKind::paste: return "_Paste";
    case PredefinedKind::select_all: return "Select _All";
  }
  // Reached only by a value that is none of the kinds above.
  return "";
}

std::optional<Accelerator> default_shortcut(PredefinedKind kind) {
  auto ctrl = [](const char* key) { return Accelerator{.ctrl = true, .key = key}; };
  switch (kind) {
    case PredefinedKind::hide: return ctrl("H");
    case PredefinedKind::hide_others: return Accelerator{.ctrl = true, .alt = true, .key = "H"};
    case PredefinedKind::undo: return ctrl("Z");
    case PredefinedKind::redo: return ctrl("Y");
    case PredefinedKind::cut: return ctrl("X");
    case PredefinedKind::copy: return ctrl("C");
    case PredefinedKind::paste: return ctrl("V");
    case PredefinedKind::select_all: return ctrl("A");
    // Kinds without a case above, quit among them, have no default shortcut.
    default: return std::nullopt;
  }
}

bool shortcut_reaches_page(PredefinedKind kind) {
  switch (kind) {
    case PredefinedKind::undo:
    case PredefinedKind::redo:
    case PredefinedKind::cut:
    case PredefinedKind::copy:
    case PredefinedKind::paste:
    case PredefinedKind::select_all: return true;
    default: return false;
  }
}

std::optional<Accelerator> keys_sent_to_page(PredefinedKind kind) {
  if (!shortcut_reaches_page(kind)) return std::nullopt;
  // Redo differs from its own shortcut: the menu has Ctrl+Y, the page is sent Ctrl+Shift+Z.
  if (kind == PredefinedKind::redo) return Accelerator{.ctrl = true, .shift = true, .key = "Z"};
  return default_shortcut(kind);
}

PredefinedEffect predefined_effect(PredefinedKind kind) {
  if (kind == PredefinedKind::hide) return PredefinedEffect::minimize_window;
  if (kind == PredefinedKind::show_all) return PredefinedEffect::restore_windows;
  if (kind == PredefinedKind::quit) return PredefinedEffect::quit_application;
  // Copy has keys for the page and gives send_keys; about has none and gives nothing.
  return keys_sent_to_page(kind) ? PredefinedEffect::send_keys : PredefinedEffect::nothing;
}

}  // namespace qel
