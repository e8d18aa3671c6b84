#pragma once
// What the menu layer does when a predefined item is picked in a window.

#include <gtk/gtk.h>

#include <functional>

#include "platform/core/menu.hpp"

namespace qel::gtk {

// Carries out the item's effect (predefined_effect, platform/core/menu.hpp) in `window`;
// quitting calls `quit_all`.
void carry_out_predefined(PredefinedKind kind, GtkWindow* window, const std::function<void()>& quit_all);

// Queues a key press and release of the shortcut for `window`, as if typed.
void send_shortcut(GtkWindow* window, const Accelerator& shortcut);

}  // namespace qel::gtk
