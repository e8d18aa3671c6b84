/*
 * Carries out a picked predefined item: minimizing acts on the window directly, restoring and
 * quitting go through the caller's functions, and items meant for the page become key events. Such
 * a shortcut is queued on the display as a press and then a release, so it takes the route of a
 * typed key through the window.
 */
#include "platform/gtk/predefined_items_gtk.hpp"

#include "platform/gtk/gdk_event_ptr.hpp"
#include "platform/gtk/menu_bar_gtk.hpp"

namespace qel::gtk {
namespace {

void queue_key(GdkWindow* target, GdkDevice* keyboard, GdkEventType type, const GtkAccelerator& key,
               const GdkKeymapKey& code) {
  GdkEventPtr event(gdk_event_new(type));
  // Freeing the event drops a reference to its window, so the event needs one of its own.
  event->key.window = GDK_WINDOW(g_object_ref(target));
  event->key.send_event = FALSE;
  event->key.time = GDK_CURRENT_TIME;
  event->key.state = key.modifiers;
  event->key.keyval = key.key;
  event->key.hardware_keycode = static_cast<guint16>(code.keycode);
  event->key.group = static_cast<guint8>(code.group);
  gdk_event_set_device(event.get(), keyboard);
  // GDK queues a copy, so the event here can be freed on return.
  gdk_display_put_event(gdk_window_get_display(target), event.get());
}

}  // namespace

void send_shortcut(GtkWindow* window, const Accelerator& shortcut) {
  auto key = to_gtk_accelerator(shortcut);
  GdkWindow* target = gtk_widget_get_window(GTK_WIDGET(window));
  // A window that is not realized has no GdkWindow to send to.
  if (!key || !target) return;
  GdkDisplay* display = gdk_window_get_display(target);
  GdkDevice* keyboard = gdk_seat_get_keyboard(gdk_display_get_default_seat(display));
  GdkKeymapKey* codes = nullptr;
  gint count = 0;
  if (!gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), key->key, &codes, &count)) return;
  // Several keys or layouts may give the same value; the first entry is used for both events.
  GdkKeymapKey code = codes[0];
  g_free(codes);
  queue_key(target, keyboard, GDK_KEY_PRESS, *key, code);
  queue_key(target, keyboard, GDK_KEY_RELEASE, *key, code);
}

void carry_out_predefined(PredefinedKind kind, GtkWindow* window, const PredefinedReach& reach) {
  switch (predefined_effect(kind)) {
    case PredefinedEffect::minimize_window:
      gtk_window_iconify(window);
      break;
    case PredefinedEffect::restore_windows:
      if (reach.all_windows)
        for (GtkWindow* each : reach.all_windows()) gtk_window_deiconify(each);
      break;
    case PredefinedEffect::quit_application:
      if (reach.quit_all) reach.quit_all();
      break;
    case PredefinedEffect::send_keys:
      send_shortcut(window, *keys_sent_to_page(kind));
      break;
    case PredefinedEffect::nothing:
      break;
  }
}

}  // namespace qel::gtk
