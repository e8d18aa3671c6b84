#pragma once
// What the menu layer does when a predefined item is picked in a window.

#include <gtk/gtk.h>

#include <functional>
#include <vector>

#include "platform/core/menu.hpp"

namespace qel::gtk {

// What reaches beyond the window: every window of the application, and its quit.
struct PredefinedReach {
  std::function<std::vector<GtkWindow*>()> all_windows;
  std::function<void()> quit_all;
};

// Carries out the item's effect (predefined_effect, platform/core/menu.hpp) in `window`.
void carry_out_predefined(PredefinedKind kind, GtkWindow* window, const PredefinedReach& reach);

// Queues a key press and release of the shortcut for `window`, as if typed.
void send_shortcut(GtkWindow* window, const Accelerator& shortcut);

}  // namespace qel::gtk
