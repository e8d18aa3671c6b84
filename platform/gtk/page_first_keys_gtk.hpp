#pragma once
// Keys reach the page before the menu's shortcuts.

#include <gtk/gtk.h>

namespace qel::gtk {

// A window's keys go to its focused web view first; a menu shortcut acts only on a key that the
// page hands back, after every key typed before it. GTK would otherwise act on a shortcut as its
// key arrives, while earlier keys still wait for a busy page: a save would take a text whose
// last characters the page has not seen yet.
void give_keys_to_page_first(GtkWindow* window);

}  // namespace qel::gtk
