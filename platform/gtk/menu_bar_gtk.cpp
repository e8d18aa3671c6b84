/*
 * Turns the application's menu description into GTK widgets: one pass over the submenus makes a
 * title, a menu and its items. Each item that can be picked carries its own heap-allocated action,
 * and GTK's "activate" signal, raised by a click or a bound shortcut alike, leads through that
 * action to one of the two handlers. The whole bar shares a single copy of the handlers, which the
 * actions keep alive.
 */
#include "platform/gtk/menu_bar_gtk.hpp"

#include <memory>

namespace qel::gtk {
namespace {

struct ItemAction {
  std::shared_ptr<const MenuBarHandlers> handlers;
  // The id of an own item or the kind of a predefined one; the alternative held decides which
  // handler on_activate calls.
  std::variant<std::string, PredefinedKind> what;
};

void on_activate(GtkMenuItem*, gpointer data) {
  auto* action = static_cast<ItemAction*>(data);
  if (auto* id = std::get_if<std::string>(&action->what)) {
    if (action->handlers->own_item) action->handlers->own_item(*id);
  } else if (action->handlers->predefined) {
    action->handlers->predefined(std::get<PredefinedKind>(action->what));
  }
}

// GLib calls this when the signal connection goes, at the latest with the item, so the action
// outlives every pick.
void free_action(gpointer data, GClosure*) { delete static_cast<ItemAction*>(data); }

void connect_action(GtkWidget* item, ItemAction action) {
  g_signal_connect_data(item, "activate", G_CALLBACK(on_activate), new ItemAction(std::move(action)), free_action,
                        GConnectFlags(0));
}

void bind(GtkWidget* item, GtkAccelGroup* accelerators, const Accelerator& accelerator) {
  if (auto key = to_gtk_accelerator(accelerator))
    gtk_widget_add_accelerator(item, "activate", accelerators, key->key, key->modifiers, GTK_ACCEL_VISIBLE);
}

// Draws the shortcut without adding it to the accelerator group, so the key press still goes on to
// the page. Only an accel label can show a key, hence the type check.
void show_only(GtkWidget* item, const Accelerator& accelerator) {
  auto key = to_gtk_accelerator(accelerator);
  GtkWidget* label = gtk_bin_get_child(GTK_BIN(item));
  if (key && GTK_IS_ACCEL_LABEL(label)) gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), key->key, key->modifiers);
}

GtkWidget* own_item(const OwnItem& own, GtkAccelGroup* accelerators,
                    const std::shared_ptr<const MenuBarHandlers>& handlers) {
  GtkWidget* item = gtk_menu_item_new_with_label(own.label.c_str());
  gtk_widget_set_sensitive(item, own.enabled);
  if (own.accelerator)
    if (auto accelerator = parse_accelerator(*own.accelerator)) bind(item, accelerators, *accelerator);
  connect_action(item, {handlers, own.id});
  return item;
}

GtkWidget* predefined_item(const PredefinedItem& pre, GtkAccelGroup* accelerators,
                           const std::shared_ptr<const MenuBarHandlers>& handlers) {
  // Returns before connect_action: a separator has nothing to carry out.
  if (pre.kind == PredefinedKind::separator) return gtk_separator_menu_item_new();
  GtkWidget* item = pre.label ? gtk_menu_item_new_with_label(pre.label->c_str())
                              : gtk_menu_item_new_with_mnemonic(default_label(pre.kind).c_str());
  if (auto shortcut = default_shortcut(pre.kind)) {
    if (shortcut_reaches_page(pre.kind))
      show_only(item, *shortcut);
    else
      bind(item, accelerators, *shortcut);
  }
  connect_action(item, {handlers, pre.kind});
  return item;
}

}  // namespace

// Gives nothing for a key name it cannot turn into a key value; the item then goes without a
// shortcut. Ctrl with "S" gives the value of s and GDK_CONTROL_MASK.
std::optional<GtkAccelerator> to_gtk_accelerator(const Accelerator& accelerator) {
  guint key = 0;
  const std::string& name = accelerator.key;
  if (name.size() == 1) {
    // Lower case, as accelerator groups expect; shift is told by the modifier alone.
    key = gdk_unicode_to_keyval(static_cast<guint32>(g_ascii_tolower(name[0])));
  } else if (name.size() > 1 && name[0] == 'F') {
    // The function keys' values follow one another: "F5" gives GDK_KEY_F1 + 4.
    key = GDK_KEY_F1 + static_cast<guint>(std::stoi(name.substr(1)) - 1);
  }
  if (key == 0 || (key & 0x01000000)) return std::nullopt;  // no key of its own
  int modifiers = 0;
  if (accelerator.ctrl) modifiers |= GDK_CONTROL_MASK;
  if (accelerator.shift) modifiers |= GDK_SHIFT_MASK;
  if (accelerator.alt) modifiers |= GDK_MOD1_MASK;
  if (accelerator.super) modifiers |= GDK_SUPER_MASK;
  return GtkAccelerator{key, static_cast<GdkModifierType>(modifiers)};
}

GtkWidget* build_gtk_menu_bar(const MenuBar& bar, GtkAccelGroup* accelerators, MenuBarHandlers handlers) {
  auto shared = std::make_shared<const MenuBarHandlers>(std::move(handlers));
  GtkWidget* menu_bar = gtk_menu_bar_new();
  for (const Submenu& sub : bar.submenus) {
    GtkWidget* title = gtk_menu_item_new_with_label(sub.title.c_str());
    gtk_widget_set_sensitive(title, sub.enabled);
    GtkWidget* menu = gtk_menu_new();
    for (const MenuEntry& entry : sub.entries) {
      GtkWidget* item = std::visit(
          [&](const auto& e) {
            if constexpr (std::is_same_v<std::decay_t<decltype(e)>, OwnItem>)
              return own_item(e, accelerators, shared);
            else
              return predefined_item(e, accelerators, shared);
          },
          entry);
      gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
    }
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(title), menu);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu_bar), title);
  }
  return menu_bar;
}

}  // namespace qel::gtk
