/*
 * Sends a marker key to the web view after a shortcut and hears from the page which markers it has
 * taken. shortcut_ahead_of_page yields the current key press if the view can be asked, and
 * send_mark shapes its marker on such an event. The page's count comes back through the callback
 * given to hear_marks_taken.
 */
#include "platform/gtk/keys_ahead_gtk.hpp"

namespace qel::gtk {
namespace {

using Taken = std::function<void(KeysAhead::Mark)>;

void on_taken(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_number(value)) return;
  const double count = jsc_value_to_double(value);
  // Zero, negative numbers and NaN all fail this test and are ignored; a fraction is cut, so 2.7
  // counts as 2.
  if (count >= 1) (*static_cast<Taken*>(data))(static_cast<KeysAhead::Mark>(count));
}

void free_taken(gpointer data, GClosure*) { delete static_cast<Taken*>(data); }

GdkEventPtr key_like(const GdkEvent& shortcut, GdkEventType type) {
  // The copy keeps the shortcut's window, device and time. Key value and modifiers are replaced,
  // so the marker does not match the shortcut again.
  GdkEventPtr key(gdk_event_copy(&shortcut));
  key->key.type = type;
  key->key.keyval = GDK_KEY_F24;
  key->key.state = 0;
  key->key.is_modifier = 0;
  // The copied event owns its string, so the old one is freed before the new one is set.
  g_free(key->key.string);
  key->key.string = g_strdup("");
  key->key.length = 0;
  return key;
}

}  // namespace

void hear_marks_taken(WebKitUserContentManager* content, Taken taken) {
  // Connected before the name is registered, so that no message can arrive unheard. The signal's
  // detail must match that name.
  g_signal_connect_data(content, "script-message-received::qelMarksTaken", G_CALLBACK(&on_taken),
                        new Taken(std::move(taken)), &free_taken, GConnectFlags(0));
  webkit_user_content_manager_register_script_message_handler(content, "qelMarksTaken");
}

GdkEventPtr shortcut_ahead_of_page(GtkWindow* window, WebKitWebView* view) {
  // GTK returns a copy, which the caller of this function then owns. Null means there is no key
  // press to follow, or the view lacks focus, is not realized or has a web process that does not
  // respond.
  GdkEventPtr current(gtk_get_current_event());
  if (!current || current->type != GDK_KEY_PRESS) return nullptr;
  if (gtk_window_get_focus(window) != GTK_WIDGET(view) || !gtk_widget_get_realized(GTK_WIDGET(view))) return nullptr;
  if (!webkit_web_view_get_is_web_process_responsive(view)) return nullptr;
  return current;
}

void send_mark(WebKitWebView* view, const GdkEvent& shortcut) {
  // Press and release go out as a pair, so the view is not left with a key held down.
  gtk_widget_event(GTK_WIDGET(view), key_like(shortcut, GDK_KEY_PRESS).get());
  gtk_widget_event(GTK_WIDGET(view), key_like(shortcut, GDK_KEY_RELEASE).get());
}

}  // namespace qel::gtk
