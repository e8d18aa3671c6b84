#pragma once
// A GTK window's place and state, read, changed and watched in the runtime's terms.

#include <gtk/gtk.h>

#include <functional>
#include <vector>

#include "platform/core/runtime.hpp"

namespace qel::gtk {

WindowGeometry read_window_geometry(GtkWindow* window);
void change_window_geometry(GtkWindow* window, const WindowGeometryChange& change);
// The window's size in logical pixels with its frame, once it has one.
Size outer_size(GtkWindow* window);
// The primary monitor's work area first.
std::vector<ScreenArea> screen_areas(GdkDisplay* display);
// Calls `changed` after each change of the window's geometry, for the window's life.
void watch_window_geometry(GtkWindow* window, std::function<void()> changed);

}  // namespace qel::gtk
