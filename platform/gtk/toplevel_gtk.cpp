/*
 * Turns a window's configuration into GTK calls on a fresh toplevel, leaving out the minimum size
 * and the icon when the configuration gives none.
 */
#include "platform/gtk/toplevel_gtk.hpp"

#include "platform/gtk/gobject_ptr.hpp"

namespace qel::gtk {

GtkWindow* new_toplevel(const WindowConfig& config, const WindowIcon& icon) {
  GtkWindow* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  // The window takes its own reference to the group, so the group outlives this local one.
  auto group = adopt(gtk_window_group_new());
  gtk_window_group_add_window(group.get(), window);
  gtk_window_set_title(window, config.title.c_str());
  gtk_window_set_default_size(window, static_cast<int>(config.width), static_cast<int>(config.height));
  gtk_window_set_resizable(window, config.resizable);
  gtk_window_set_decorated(window, config.decorations);
  if (config.min_width > 0 || config.min_height > 0) {
    GdkGeometry hints{};
    hints.min_width = static_cast<int>(config.min_width);
    hints.min_height = static_cast<int>(config.min_height);
    gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  }
  if (!icon.rgba.empty()) {
    // The pixbuf points into icon.rgba without copying it, so those bytes must outlive the
    // window's use of the icon. Rows are tightly packed RGBA: 32 pixels take 128 bytes.
    auto pixbuf = adopt(gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, icon.width,
                                                 icon.height, icon.width * 4, nullptr, nullptr));
    gtk_window_set_icon(window, pixbuf.get());
  }
  // The label doubles as the window's role, by which tests find its X window.
  gtk_window_set_role(window, config.label.c_str());
  return window;
}

}  // namespace qel::gtk
