#include "platform/gtk/window_focus_gtk.hpp"

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

namespace qel::gtk {
namespace {

// The moment of the request: on X11 the server's present time. The last input this process
// saw can be older than a focus given since by another program or the window manager, and X
// ignores a focus change dated before that.
guint32 time_of_request(GtkWindow* window) {
#ifdef GDK_WINDOWING_X11
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
  if (gdk_window && GDK_IS_X11_WINDOW(gdk_window)) return gdk_x11_get_server_time(gdk_window);
#endif
  return GDK_CURRENT_TIME;
}

}  // namespace

void present_window(GtkWindow* window) { gtk_window_present_with_time(window, time_of_request(window)); }

}  // namespace qel::gtk
