/*
 * Checks the menu rules that need no window: parsing accelerator texts, and what each predefined
 * item has as shortcut, page keys and effect. The last two tests tie these tables together, so
 * that a kind whose effect is to send keys has keys to send and other kinds have none.
 */
#include <gtest/gtest.h>

#include <map>

#include "platform/core/menu.hpp"

using namespace qel;

TEST(MenuAccelerator, ReadsModifiersAndOneKeyAndRejectsAnythingElse) {
  struct Case {
    const char* text;
    std::optional<Accelerator> expected;
  };
  // Names are read without regard to case and a letter key comes out in upper case, so
  // "cmdorctrl+n" gives "N". In "Ctrl++" the last plus is the key, while "Ctrl+" has no key and is
  // refused. F0, F25 and the zero-padded F05 are no function keys, the two bytes after "Ctrl+" in
  // the é case are not one key, and "S+Ctrl" fails because modifiers come first.
  const Case cases[] = {
      {"CmdOrCtrl+Shift+S", Accelerator{.ctrl = true, .shift = true, .key = "S"}},
      {"cmdorctrl+n", Accelerator{.ctrl = true, .key = "N"}},
      {"Ctrl+Alt+H", Accelerator{.ctrl = true, .alt = true, .key = "H"}},
      {"Super+F5", Accelerator{.super = true, .key = "F5"}},
      {"Ctrl++", Accelerator{.ctrl = true, .key = "+"}},
      {"Ctrl+Plus", Accelerator{.ctrl = true, .key = "+"}},
      {"Shift+/", Accelerator{.shift = true, .key = "/"}},
      {"F12", Accelerator{.key = "F12"}},
      {"", std::nullopt},
      {"Ctrl+", std::nullopt},
      {"Ctrl", std::nullopt},
      {"Ctrl+Shift", std::nullopt},
      {"Hyper+S", std::nullopt},
      {"Ctrl+SS", std::nullopt},
      {"Ctrl+F0", std::nullopt},
      {"Ctrl+F25", std::nullopt},
      {"Ctrl+F05", std::nullopt},
      {"Ctrl+\xC3\xA9", std::nullopt},
      {"Ctrl+ ", std::nullopt},
      {"S+Ctrl", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_accelerator(c.text), c.expected) << '"' << c.text << '"';
}

TEST(MenuPredefinedItems, EditShortcutsBelongToThePageAndTheRestToTheMenu) {
  using K = PredefinedKind;
  // These six have a default shortcut that still reaches the page, so the page does the editing
  // when the user types it.
  for (K kind : {K::undo, K::redo, K::cut, K::copy, K::paste, K::select_all}) {
    EXPECT_TRUE(shortcut_reaches_page(kind));
    EXPECT_TRUE(default_shortcut(kind).has_value());
  }
  for (K kind : {K::separator, K::about, K::services, K::hide, K::hide_others, K::show_all, K::quit})
    EXPECT_FALSE(shortcut_reaches_page(kind));
  EXPECT_EQ(default_shortcut(K::hide), (Accelerator{.ctrl = true, .key = "H"}));
  EXPECT_EQ(default_shortcut(K::hide_others), (Accelerator{.ctrl = true, .alt = true, .key = "H"}));
  EXPECT_EQ(default_shortcut(K::copy), (Accelerator{.ctrl = true, .key = "C"}));
  // Quit and show-all have no default shortcut, unlike hide and hide-others.
  EXPECT_FALSE(default_shortcut(K::quit));

  // Choosing an edit item sends its keys to the page. Redo goes out as Ctrl+Shift+Z, not Ctrl+Y.
  EXPECT_EQ(keys_sent_to_page(K::undo), (Accelerator{.ctrl = true, .key = "Z"}));
  EXPECT_EQ(keys_sent_to_page(K::redo), (Accelerator{.ctrl = true, .shift = true, .key = "Z"}));
  EXPECT_EQ(keys_sent_to_page(K::paste), (Accelerator{.ctrl = true, .key = "V"}));
  for (K kind : {K::separator, K::about, K::services, K::hide, K::hide_others, K::show_all, K::quit})
    EXPECT_FALSE(keys_sent_to_page(kind));
  EXPECT_FALSE(default_shortcut(K::show_all));
}

TEST(PredefinedItems, HideMinimizesShowAllRestoresQuitQuitsThePagesItemsSendKeysAndTheRestDoNothing) {
  using K = PredefinedKind;
  using E = PredefinedEffect;
  // A new PredefinedKind needs a row here, since the loop checks just the listed kinds.
  const std::map<K, E> expected{
      {K::separator, E::nothing}, {K::about, E::nothing},         {K::services, E::nothing},
      {K::hide, E::minimize_window}, {K::hide_others, E::nothing}, {K::show_all, E::restore_windows},
      {K::quit, E::quit_application}, {K::undo, E::send_keys},    {K::redo, E::send_keys},
      {K::cut, E::send_keys},      {K::copy, E::send_keys},       {K::paste, E::send_keys},
      {K::select_all, E::send_keys},
  };
  for (const auto& [kind, effect] : expected) {
    EXPECT_EQ(predefined_effect(kind), effect) << static_cast<int>(kind);
    // Holds in both directions: keys exist exactly where the effect is send_keys.
    EXPECT_EQ(effect == E::send_keys, keys_sent_to_page(kind).has_value()) << static_cast<int>(kind);
  }
}
