#include "platform/gtk/page_first_keys_gtk.hpp"

namespace qel::gtk {
namespace {

// The web view takes every key it is offered and answers in its own time; a key the page leaves
// comes back to the window with the web view set to pass it on, so offering it again gives false.
// Then the menu's shortcuts and mnemonics may act, and the key goes no further: offered to the
// page once more it would come back again.
gboolean on_key_press(GtkWidget* widget, GdkEventKey* event, gpointer) {
  GtkWindow* window = GTK_WINDOW(widget);
  if (gtk_window_propagate_key_event(window, event)) return TRUE;
  gtk_window_activate_key(window, event);
  return TRUE;
}

}  // namespace

void give_keys_to_page_first(GtkWindow* window) {
  g_signal_connect(window, "key-press-event", G_CALLBACK(on_key_press), nullptr);
}

}  // namespace qel::gtk
