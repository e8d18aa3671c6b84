#pragma once
// A window's copy of the application menu bar as a GtkMenuBar. Own items and the
// predefined items whose shortcut does not belong to the page bind their shortcut in the
// window's accelerator group, so the key fires the item once and never reaches the page;
// the page's edit shortcuts are only shown beside their labels.

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>

#include "platform/core/menu.hpp"

namespace qel::gtk {

struct MenuBarHandlers {
  std::function<void(const std::string& id)> own_item;
  std::function<void(PredefinedKind kind)> predefined;
};

struct GtkAccelerator {
  guint key;
  GdkModifierType modifiers;
};

std::optional<GtkAccelerator> to_gtk_accelerator(const Accelerator& accelerator);

// A floating widget; the handlers live as long as it does.
GtkWidget* build_gtk_menu_bar(const MenuBar& bar, GtkAccelGroup* accelerators, MenuBarHandlers handlers);

}  // namespace qel::gtk
