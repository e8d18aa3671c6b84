/*
 * Reads, changes and watches a window's geometry, and lists the work areas of the monitors. The
 * watcher passes no details: its callback only says that something changed, and
 * read_window_geometry gives a fresh snapshot of the state. The signal handlers share one callable
 * type, held on the heap for each connection.
 */
#include "platform/gtk/window_geometry_gtk.hpp"

#include <algorithm>

namespace qel::gtk {
namespace {

using Changed = std::function<void()>;

gboolean on_configure(GtkWidget*, GdkEvent*, gpointer data) {
  (*static_cast<Changed*>(data))();
  // FALSE lets the event go on to GTK's own handling, which TRUE would cut off.
  return FALSE;
}

void on_notify(GObject*, GParamSpec*, gpointer data) { (*static_cast<Changed*>(data))(); }

void free_changed(gpointer data, GClosure*) { delete static_cast<Changed*>(data); }

}  // namespace

WindowGeometry read_window_geometry(GtkWindow* window) {
  WindowGeometry g;
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
  // A window not yet realized has no GdkWindow; it reads as neither maximized, fullscreen nor
  // minimized.
  const GdkWindowState flags = gdk_window ? gdk_window_get_state(gdk_window) : GdkWindowState(0);
  g.maximized = flags & GDK_WINDOW_STATE_MAXIMIZED;
  g.fullscreen = flags & GDK_WINDOW_STATE_FULLSCREEN;
  g.minimized = flags & GDK_WINDOW_STATE_ICONIFIED;
  g.visible = gtk_widget_get_visible(GTK_WIDGET(window));
  g.decorated = gtk_window_get_decorated(window);
  g.mapped = gtk_widget_get_mapped(GTK_WIDGET(window));
  gtk_window_get_position(window, &g.x, &g.y);
  gtk_window_get_size(window, &g.width, &g.height);
  return g;
}

// Size and position are applied only when present, but the flags are applied on every call. A
// caller that only wants a resize must still fill in the flags as they should remain.
void change_window_geometry(GtkWindow* window, const WindowGeometryChange& change) {
  gtk_window_set_decorated(window, change.decorated);
  if (change.size) gtk_window_resize(window, change.size->width, change.size->height);
  if (change.position) gtk_window_move(window, change.position->x, change.position->y);
  if (change.maximized)
    gtk_window_maximize(window);
  else
    gtk_window_unmaximize(window);
  if (change.fullscreen)
    gtk_window_fullscreen(window);
  else
    gtk_window_unfullscreen(window);
  // Visibility comes last, so a hidden window is shown with its new size and state already
  // requested.
  gtk_widget_set_visible(GTK_WIDGET(window), change.visible);
}

Size outer_size(GtkWindow* window) {
  Size size;
  gtk_window_get_size(window, &size.width, &size.height);
  if (GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window))) {
    GdkRectangle frame{};
    gdk_window_get_frame_extents(gdk_window, &frame);
    // The frame extents include the window manager's decorations: a window of 800x600 with a frame
    // of 800x637 gives 800x637. The larger value wins on each axis, so the result is never below
    // GTK's own size.
    size = {std::max(size.width, frame.width), std::max(size.height, frame.height)};
  }
  return size;
}

std::vector<ScreenArea> screen_areas(GdkDisplay* display) {
  std::vector<ScreenArea> areas;
  GdkMonitor* primary = gdk_display_get_primary_monitor(display);
  for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    GdkRectangle r;
    gdk_monitor_get_workarea(monitor, &r);
    // The primary monitor goes to the front and the others keep their order: A, B, C with B
    // primary gives B, A, C. Without a primary, the display's order stays.
    areas.insert(monitor == primary ? areas.begin() : areas.end(), ScreenArea{r.x, r.y, r.width, r.height});
  }
  return areas;
}

void watch_window_geometry(GtkWindow* window, std::function<void()> changed) {
  auto connect = [&](const char* signal, GCallback callback) {
    // Each connection owns its own copy of the callable, which free_changed deletes when that
    // connection ends, so none depends on another.
    g_signal_connect_data(window, signal, callback, new Changed(changed), &free_changed, GConnectFlags(0));
  };
  connect("configure-event", G_CALLBACK(&on_configure));
  connect("window-state-event", G_CALLBACK(&on_configure));
  connect("notify::decorated", G_CALLBACK(&on_notify));
  connect("notify::visible", G_CALLBACK(&on_notify));
}

}  // namespace qel::gtk
