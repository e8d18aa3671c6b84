#pragma once
// Bringing a window to the front with the keyboard focus.

#include <gtk/gtk.h>

namespace qel::gtk {

// Raises the window (restoring it when minimized) and gives it the focus, also when the
// request comes while another program's window has it.
void present_window(GtkWindow* window);

}  // namespace qel::gtk
