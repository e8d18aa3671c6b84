#pragma once
// A window as configured, before its content: title, size, look and icon.

#include <gtk/gtk.h>

#include "platform/core/app_config.hpp"

namespace qel::gtk {

// A new, unshown window, owned by GTK until destroyed. It is in a window group of its own,
// which keeps its modal dialogs (which join the group of the window they belong to) from
// blocking the other windows.
GtkWindow* new_toplevel(const WindowConfig& config, const WindowIcon& icon);

}  // namespace qel::gtk
